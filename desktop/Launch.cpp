#include "Launch.h"

#include "ZelvoConfig.h"
#include "data/CGameLevelPathObj.h"
#include "data/GuideInfoLoader.h"
#include "data/ParamInfoLoader.h"
#include "database/DBHandler.h"
#include "gamelayer/GameLayer.h"
#include "platform/AudioHelper.h"
#include "platform/IAPHandler.h"
#include "social/FBHandler.h"

#include "base/Log.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "scene/Scene.h"

#include "scene/CustomerShaders.h"
#include "scene/SplashLayer.h"
#include "scene/WorldMapLayer.h"

#include <algorithm>
#include <cstdlib>
#include <sys/time.h>

namespace launch {

eng::Size designSizeFor(const eng::Size& frame) {
    if (frame.width == 640 && frame.height == 1136)
        return eng::Size(640, 1136);
    if (frame.width == 768 && frame.height == 1024)
        return eng::Size(768, 1024);
    if (frame.width == 1536 && frame.height == 2048)
        return eng::Size(768, 1024);
    if (frame.width <= 0 || frame.height <= 0)
        return eng::Size(640, 960);
    const float ratio = frame.height / frame.width;
    const int height = std::min(1136, int(ratio * 640.0f));
    return eng::Size(640, float(std::max(1, height)));
}

void setUpFiles(const Options& options) {
    std::vector<std::string> paths;
    if (!options.assets.empty())
        paths.push_back(options.assets);
    paths.push_back(ZELVO_BUNDLED_ASSETS);
    paths.push_back(ZELVO_SOURCE_ASSETS);
    eng::FileUtils::getInstance().setSearchPaths(paths);
    if (!options.data.empty())
        eng::FileUtils::getInstance().setWritablePath(options.data);
}

void seed(const Options& options) {
    if (options.haveSeed) {
        srand48(options.seed);
    } else {
        timeval now{};
        gettimeofday(&now, nullptr);
        srand48(long(now.tv_usec));
    }
}

void loadGame(const Options& options) {
    seed(options);
    if (!CGameLevelPathObj::getInstance().init())
        ENG_ASSERT(false, "CGameLevelPathObj--init error!");
    ParamInfoLoader::getInstance().init();
    GuideInfoLoader::getInstance().init();
    if (!DBHandler::m_instance.init())
        eng::log("GAME: the player database did not open; progress is not kept");
    // The social handler and the store as the splash starts them, so a level or the map
    // opened directly shows a logged-in player's friends and hearts as well.
    FBHandler::m_instance.init();
    CustomerShaders::getInstance().init();
    IAPHandler::m_instance.init();
    AudioHelper::getInstance().init();
    FBHandler::m_instance.requestSessionData();
    AudioHelper::getInstance().applySettings();
}

void setUpDirector() {
    eng::Director* director = eng::Director::getInstance();
    const eng::Size design = designSizeFor(director->getFrameSize());
    director->setDesignResolutionSize(design.width, design.height, eng::ResolutionPolicy::ShowAll);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
}

namespace {

// The first child of a scene of the given class.
template <class T>
T* layerOf(eng::Scene* scene) {
    for (const auto& child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child.get()))
            return layer;
    return nullptr;
}

} // namespace

eng::Scene* firstScene(const Options& options) {
    if (options.level > 0) {
        loadGame(options);
        eng::Scene* scene = GameLayer::scene(options.level, false);
        GameLayer* game = scene ? layerOf<GameLayer>(scene) : nullptr;
        if (game && options.winScore >= 0) {
            // At the first frame, once the level has entered the stage: the level is won with
            // the given score and ending, so the game's own end of level (the next frame of
            // its loop) stores the result and opens the win dialog.
            eng::RefPtr<GameLayer> keep(game);
            const int score = int(options.winScore);
            scene->scheduleOnce(
                [keep, score](float) {
                    keep->won = true;
                    keep->score = score;
                    keep->gameState = GameLayer::STATE_ENDING;
                },
                0, "desktop-win");
        }
        return scene;
    }
    if (options.map) {
        loadGame(options);
        eng::Scene* scene = WorldMapLayer::scene(0, false);
        WorldMapLayer* map = scene ? layerOf<WorldMapLayer>(scene) : nullptr;
        if (map && options.startDialog > 0) {
            eng::RefPtr<WorldMapLayer> keep(map);
            const int level = options.startDialog;
            scene->scheduleOnce([keep, level](float) { keep->openStartLevel(level); }, 0, "desktop-start-dialog");
        }
        return scene;
    }
    // The splash screen does the whole start-up loading itself, seeding from the clock;
    // a seed given on the command line replaces that one.
    eng::Scene* scene = SplashLayer::scene();
    if (options.haveSeed)
        seed(options);
    return scene;
}

} // namespace launch
