// The automatic player's reports: the statistics lines of a series and the screenshot of
// the running scene.
#include "gamelayer/GameLayerUtil.h"

#include "gamelayer/AIParamInfo.h"
#include "gamelayer/GameLayer.h"

#include "base/Log.h"
#include "director/Director.h"
#include "platform/Image.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"

#include <cmath>
#include <cstdio>

// Cuts the text off at 255 characters rather than overrunning the buffer. The time is divided by
// 1000 and shown with two decimals, so an nTime of 12500 prints as 12.50.
std::string GameLayerUtil::formatTestResult(const AIParamInfo& info) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "nLevelID: %d, nTotalNum: %d, nWin: %d, n0Stars: %d, n1Stars: %d, n2Stars: %d, n3Stars: %d, "
                  "nTime: %.2f",
                  info.nLevelID, info.nTotalNum, info.nWin, info.n0Stars, info.n1Stars, info.n2Stars, info.n3Stars,
                  info.nTime / 1000.0);
    return line;
}

// Formats and logs one line for each entry of aiParams, and returns the same lines to the caller;
// with no entries the result is empty.
std::vector<std::string> GameLayerUtil::saveTestResult() const {
    std::vector<std::string> lines;
    for (const auto& entry : m_layer->aiParams) {
        lines.push_back(formatTestResult(entry.second));
        eng::log("%s", lines.back().c_str());
    }
    return lines;
}

bool GameLayerUtil::saveScreen(const std::string& file) const {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    const eng::Size frame = director->getFrameSize();
    const int width = static_cast<int>(std::lround(frame.width));
    const int height = static_cast<int>(std::lround(frame.height));
    // The size is tested after rounding, so a frame side below half a pixel counts as no window.
    // The scene is not touched before this test.
    if (!scene || width < 1 || height < 1) {
        eng::log("GameLayerUtil::saveScreen -- no running scene or window size for %s", file.c_str());
        return false;
    }
    eng::RenderTexture* texture = eng::RenderTexture::create(width, height);
    if (!texture) return false;
    // Keeps a reference to the texture until the function returns, because its pixels are still
    // read after drawing has ended.
    eng::RefPtr<eng::RenderTexture> hold(texture);
    // Design points to the window's pixels, as the director shows the scene.
    const eng::Rect viewport = director->getViewportRect();
    // Only scale and offset are set. With a scale of 2 and a viewport origin of 10, design x 100
    // lands on pixel 100 * 2 + 10 = 210.
    eng::AffineTransform toPixels;
    toPixels.a = director->getScaleX();
    toPixels.d = director->getScaleY();
    toPixels.tx = viewport.origin.x;
    toPixels.ty = viewport.origin.y;
    // Clears to opaque black, so pixels the scene does not cover come out black in the picture.
    texture->beginWithClear(0, 0, 0, 1);
    texture->visitNode(scene, toPixels);
    texture->end();
    const std::vector<unsigned char>& pixels = texture->getTexture()->getPixels();
    if (!eng::Image::writePNG(file, width, height, pixels)) {
        eng::log("GameLayerUtil::saveScreen -- cannot write %s", file.c_str());
        return false;
    }
    return true;
}
