// Sprites, a sprite sheet, a bitmap-font label, a progress bar and a particle burst, run
// headless for two seconds. The example writes its own small assets into a temporary
// folder, so it needs nothing from the asset tree; it prints what the headless renderer
// counted and exits 0 when everything loaded and drew.
#include "action/ProgressTo.h"
#include "base/Log.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/TextureCache.h"
#include "render/HeadlessRenderer.h"
#include "scene/BMFontConfiguration.h"
#include "scene/LabelBMFont.h"
#include "scene/ParticleSystem.h"
#include "scene/ProgressTimer.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrameCache.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Writes the files that main loads. They refer to one another by bare name, and the sheet serves
// the sprite frames, the font page and the particles alike. Returns false at the first write that
// fails, without trying the rest.
bool writeAssets(const std::string& dir) {
    // A 32x16 sheet: a red square on the left, a blue one on the right.
    std::vector<unsigned char> px(32 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // Four bytes per pixel, row by row: pixel (16, 1) starts at (1 * 32 + 16) * 4 = 192.
            // Green is not written, as the vector starts out zeroed.
            unsigned char* p = &px[size_t(y * 32 + x) * 4];
            p[0] = x < 16 ? 255 : 0;
            p[2] = x < 16 ? 0 : 255;
            p[3] = 255;
        }
    auto& files = eng::FileUtils::getInstance();
    // The font has glyphs for just the characters 1 and 2, which is all the label "1212" needs;
    // both are cut from the red half of the sheet. The burst emits about 60 * 0.5 = 30 particles,
    // under its cap of 40, and is over after roughly 0.8 s, well within the two seconds played.
    return eng::Image::writePNG(dir + "sheet.png", 32, 16, px) &&
           files.writeFile(dir + "sheet.plist", R"({"image": "sheet.png", "frames": {
               "red.png": {"rect": [0, 0, 16, 16]}, "blue.png": {"rect": [16, 0, 16, 16]}}})") &&
           files.writeFile(dir + "digits.fnt", "info face=\"digits\" size=16\n"
                                               "common lineHeight=16 base=14 pages=1\n"
                                               "page id=0 file=\"sheet.png\"\n"
                                               "char id=49 x=0 y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=9\n"
                                               "char id=50 x=8 y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=9\n") &&
           files.writeFile(dir + "burst.json", R"({"texture": "sheet.png", "maxParticles": 40, "duration": 0.5,
               "emissionRate": 60, "life": 0.3, "speed": 80, "angleVariance": 180})");
}

} // namespace

int main() {
    namespace fs = std::filesystem;
    // The closing slash matters, because writeAssets appends file names directly to this string.
    std::string dir = (fs::temp_directory_path() / ("zelvo-sprites-" + std::to_string(::getpid()))).string() + "/";
    fs::create_directories(dir);
    // Stays at failure until the whole run has been judged at the end of the block.
    int status = 1;
    {
        if (!writeAssets(dir)) return 1;
        eng::FileUtils::getInstance().addSearchPath(dir, true);
        eng::Director* director = eng::Director::getInstance();
        // Lives on the stack while the director keeps a plain pointer to it, so it must be unset
        // before this block ends.
        eng::HeadlessRenderer renderer;
        director->setRenderer(&renderer);
        director->setDesignResolutionSize(640, 960, eng::ResolutionPolicy::ShowAll);

        eng::Scene* scene = eng::Scene::create();
        // Loaded before the sprites are made, since "red.png" and "blue.png" are frame names from
        // this sheet and not files.
        bool ok = eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
        eng::Sprite* red = eng::Sprite::createWithSpriteFrameName("red.png");
        eng::Sprite* sheet = eng::Sprite::create("sheet.png");
        eng::LabelBMFont* label = eng::LabelBMFont::create("1212", "digits.fnt");
        eng::Sprite* barPicture = eng::Sprite::createWithSpriteFrameName("blue.png");
        // Kept in a RefPtr: the burst removes itself when done and would be freed otherwise.
        eng::RefPtr<eng::ParticleSystem> burst = eng::ParticleSystem::create("burst.json");
        // Each object is checked before the first use; if one is missing, the scene is skipped but
        // the clean-up below still runs.
        ok = ok && red && sheet && label && barPicture && burst;
        if (ok) {
            red->setPosition(100, 100);
            sheet->setPosition(320, 480);
            sheet->setFlipX(true);
            label->setPosition(320, 600);
            // The blue sprite is handed to the bar as its picture and is not added to the scene
            // itself.
            eng::ProgressTimer* bar = eng::ProgressTimer::create(barPicture);
            bar->setType(eng::ProgressTimer::Type::Bar);
            bar->setMidpoint(eng::Vec2(0, 0.5f));
            bar->setBarChangeRate(eng::Vec2(1, 0));
            bar->setPosition(320, 300);
            // One second of progress against two seconds of steps, so the bar must stand at
            // exactly 100 by the final check.
            bar->runAction(eng::ProgressTo::create(1.0f, 100));
            burst->setPosition(320, 480);
            burst->setAutoRemoveOnFinish(true);
            for (eng::Node* n : std::vector<eng::Node*>{red, sheet, label, bar, burst.get()}) scene->addChild(n);
            director->runWithScene(scene);
            int peak = 0;
            // 120 steps of 1/60 s make two seconds, long enough for both the bar and the burst to
            // finish.
            for (int frame = 0; frame < 120; ++frame) {
                director->step(1.0f / 60);
                // The parent tells whether the burst is still in the scene; the highest count is
                // kept because none are left to count at the end.
                if (burst->getParent()) peak = std::max(peak, burst->getParticleCount());
            }
            std::printf("label \"%s\" is %.0f x %.0f points\n", label->getString().c_str(),
                        double(label->getContentSize().width), double(label->getContentSize().height));
            std::printf("bar at %.0f %%, particle peak %d, burst %s\n", double(bar->getPercentage()), peak,
                        burst->getParent() ? "still running" : "finished and removed");
            std::printf("%d frames: %d quads, %d triangle batches, %d draws by the textured program\n",
                        renderer.getFrameCount(), renderer.getDrawCount(eng::HeadlessRenderer::DrawKind::Quad),
                        renderer.getDrawCount(eng::HeadlessRenderer::DrawKind::Triangles),
                        renderer.getDrawCountForProgram("ShaderPositionTextureColor"));
            // The peak is tested as well because a burst that never emitted anything could also
            // end up without a parent.
            ok = renderer.getErrorCount() == 0 && bar->getPercentage() == 100 && !burst->getParent() && peak > 0;
        }
        // The order goes from users to resources: the burst and the scene are let go first, then
        // the renderer is detached, and the frame, font and texture caches are emptied last.
        burst.reset();
        director->reset();
        // The director is a static object and outlives the local renderer, so its pointer would
        // dangle after this block.
        director->setRenderer(nullptr);
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::BMFontConfiguration::purgeCache();
        eng::TextureCache::getInstance()->removeAllTextures();
        status = ok ? 0 : 1;
        if (!ok) eng::log("sprites example: something did not load or draw");
    }
    // Runs after the block, when the renderer is gone and the caches that loaded from this folder
    // are empty.
    fs::remove_all(dir);
    return status;
}
