// Start-up as the platform runs it: the application object launched on a frame size, the
// splash scene with its loading order, the play button tapped through the touch dispatcher,
// the back key through the keypad dispatcher, background and foreground.
#include "MapFlowTestSupport.h"

#include "AppDelegate.h"
#include "scene/ExitWP8PopWindow.h"
#include "scene/SplashLayer.h"

#include "gamelayer/GameLayer.h"

#include "layout/ControlButton.h"
#include "layout/MenuItem.h"
#include "platform/ShaderCache.h"

#include <algorithm>
#include <functional>

namespace {

using mapflow::MapFlowTest;

// Fixture for tests that go through the whole application launch. A test calls launch() first,
// then drives screens with taps, keys and frames, and reads results from the log and the recorded
// audio calls. pressPlay() and exitWindowOf() build on the scene the launch put up.
class AppStartTest : public MapFlowTest {
  protected:
    // Launches the application on a frame of that size.
    void launch(float width = 640, float height = 960) {
        // The frame size must be set before the launch, because the launch derives the design size
        // from it: 720 x 1280 ends up as 640 x 1136.
        eng::Director::getInstance()->setFrameSize(eng::Size(width, height));
        // A failed ASSERT in a helper returns from the helper only, so the calling test still runs
        // on after a failed launch.
        ASSERT_TRUE(m_app.applicationDidFinishLaunching());
    }

    // The STARTUP lines of the log, without the prefix.
    std::vector<std::string> startupSteps() const {
        std::vector<std::string> steps;
        for (const std::string& line : m_log.lines()) {
            const size_t at = line.find("STARTUP: ");
            // The prefix is 9 characters long with its trailing space, so "STARTUP: audio" yields
            // "audio". Anything a log line holds before the prefix is dropped too, and lines
            // without it are skipped. The log's order is kept, which the order test relies on.
            if (at != std::string::npos)
                steps.push_back(line.substr(at + 9));
        }
        return steps;
    }

    // Index of the first recorded audio call of that operation (and path), or -1.
    int callIndex(const std::string& op, const std::string& path = std::string()) const {
        const auto& calls = m_audio->getCalls();
        // An empty path matches a call with whatever path, so operations without a file can be
        // looked up by name alone.
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].op == op && (path.empty() || calls[i].path == path))
                return static_cast<int>(i);
        return -1;
    }

    // Depth first, parent before children and the root included, so the first match in child order
    // wins. The result is a plain pointer into the tree and holds no reference: it is good only
    // while the scene keeps the node.
    static eng::Node* findNode(eng::Node* root, const std::function<bool(eng::Node*)>& match) {
        if (!root)
            return nullptr;
        if (match(root))
            return root;
        for (const auto& child : root->getChildren())
            if (eng::Node* found = findNode(child.get(), match))
                return found;
        return nullptr;
    }

    static eng::Vec2 centreOf(eng::Node* node) {
        const eng::Size s = node->getContentSize();
        // The point is given in the node's own space, so half the content size is its middle: a
        // 100 x 40 node asks for (50, 20). The conversion then applies where the node stands on
        // screen, which is what a touch needs.
        return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }

    void pressPlay() {
        // The button is found by type, not by name, so this takes the first ControlButton in the
        // scene. It expects the splash to be running; on a scene without such a button the
        // assertion fails and no tap is sent.
        eng::Node* button = findNode(eng::Director::getInstance()->getRunningScene(), [](eng::Node* n) {
            return dynamic_cast<eng::ControlButton*>(n) != nullptr;
        });
        ASSERT_NE(button, nullptr);
        tap(centreOf(button));
        // The director gets a frame after the tap, so that the change of scene is done before the
        // caller looks for the map.
        frame();
    }

    ExitWP8PopWindow* exitWindowOf(WorldMapLayer* map) const {
        // Only direct children of the map are searched. The null result matters as much as the
        // window: tests use it to prove that the confirmation has closed.
        for (const auto& child : map->getChildren())
            if (auto* window = dynamic_cast<ExitWP8PopWindow*>(child.get()))
                return window;
        return nullptr;
    }

    // A member, so that the background and foreground calls reach the same object that was
    // launched. The test framework makes a new fixture, and with it a new application object, for
    // each test.
    AppDelegate m_app;
};

TEST(DesignSizeTest, FrameSizesGiveTheirDesignSizes) {
    // Most heights follow the width scaled to 640 with the fraction dropped: 480 x 800 gives 800 *
    // 640 / 480 = 1066.67, so 1066. Two shapes differ: 720 x 1280 would give 1137 but must give
    // 1136, and 768 x 1024 keeps its own size, where scaling would give 853.
    struct Case {
        float w, h, designW, designH;
    } cases[] = {
        {1536, 2048, 768, 1024}, {768, 1024, 768, 1024}, {640, 1136, 640, 1136}, {720, 1280, 640, 1136},
        {480, 800, 640, 1066},   {600, 960, 640, 1024},  {640, 960, 640, 960},   {1080, 1920, 640, 1136},
        {1024, 768, 640, 480},   {2048, 1536, 640, 480}, {768, 1136, 640, 946},
    };
    for (const Case& c : cases) {
        const eng::Size design = AppDelegate::designSizeForFrame(eng::Size(c.w, c.h));
        EXPECT_EQ(design, eng::Size(c.designW, c.designH)) << c.w << " x " << c.h;
    }
}

TEST_F(AppStartTest, LaunchSetsTheDesignAreaSixtyFramesASecondAndRunsTheSplash) {
    struct Case {
        float w, h, designW, designH;
    } cases[] = {{1536, 2048, 768, 1024}, {720, 1280, 640, 1136}, {480, 800, 640, 1066}};
    for (const Case& c : cases) {
        // All passes share one director, so it is reset first; the scene and sizes checked below
        // then come from this pass's launch.
        eng::Director::getInstance()->reset();
        // Switched on beforehand so that the later check proves the launch turns the statistics
        // off, rather than finding them off already.
        eng::Director::getInstance()->setDisplayStats(true);
        launch(c.w, c.h);
        eng::Director* director = eng::Director::getInstance();
        EXPECT_EQ(director->getWinSize(), eng::Size(c.designW, c.designH)) << c.w;
        EXPECT_EQ(director->getResolutionPolicy(), eng::ResolutionPolicy::ShowAll);
        EXPECT_FALSE(director->isDisplayStats());
        // The interval must be computed in double: 1.0f / 60 differs from 1.0 / 60 by more than
        // this comparison allows.
        EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
        ASSERT_NE(director->getRunningScene(), nullptr);
        EXPECT_NE(findNode(director->getRunningScene(),
                           [](eng::Node* n) { return dynamic_cast<SplashLayer*>(n) != nullptr; }),
                  nullptr);
        // Each launch opens the player database itself, so it is closed before the next pass.
        DBHandler::m_instance.close();
    }
}

TEST_F(AppStartTest, StartUpLoadsEverythingInItsOrder) {
    launch();
    const std::vector<std::string> expected = {
        "random seed",      "level path",     "parameter table", "tutorial table", "player database",
        "social handler",   "custom shaders", "store bridge",    "audio",          "remote configuration",
        "session requests", "sound setting",  "music setting",   "map music"};
    // Comparing whole vectors checks the order and the count at once: a missing, repeated or
    // additional step fails as surely as a swapped one.
    EXPECT_EQ(startupSteps(), expected);

    // Each step did its work.
    EXPECT_TRUE(CGameLevelPathObj::getInstance().isLoaded());
    EXPECT_EQ(CGameLevelPathObj::getInstance().getLevelInfos().size(), 100u);
    EXPECT_TRUE(ParamInfoLoader::getInstance().hasLevel(1));
    EXPECT_TRUE(DBHandler::m_instance.isOpen());
    EXPECT_EQ(social::SocialNetwork::getInstance()->getDelegate(), &FBHandler::m_instance);
    EXPECT_NE(eng::ShaderCache::getInstance()->programForKey(CustomerShaders::HIGHLIGHT_KEY), nullptr);
    EXPECT_NE(eng::ShaderCache::getInstance()->programForKey(CustomerShaders::GREY_KEY), nullptr);
    // The same text is expected in the log by the missing-file test below, so the two tests pin
    // both outcomes of this check.
    EXPECT_FALSE(m_log.contains("CGameLevelPathObj--init error!"));

    // Audio: preloading, then the two volumes, then the map music, looped.
    const int preload = callIndex("preloadEffect", "sound/button.mp3");
    const int effects = callIndex("setEffectsVolume");
    const int music = callIndex("setBackgroundMusicVolume");
    const int play = callIndex("playBackgroundMusic", "sound/music_map.mp3");
    // A call that was never made has index -1, which would pass the first less-than below, so the
    // preload needs its own check. The later ones don't: if one is missing, its -1 is below its
    // predecessor's index and that comparison fails.
    ASSERT_GE(preload, 0);
    EXPECT_LT(preload, effects);
    EXPECT_LT(effects, music);
    EXPECT_LT(music, play);
    EXPECT_TRUE(m_audio->getCalls()[play].loop);
}

TEST_F(AppStartTest, TheTwoSoundSettingsGiveTheVolumes) {
    // In the first row nothing is stored, so its two on flags only label a failure. It pins the
    // default: without saved settings both volumes are full.
    struct Case {
        bool set;
        bool soundOn, musicOn;
        float effects, music;
    } cases[] = {{false, true, true, 1.0f, 1.0f},
                 {true, false, true, 0.0f, 1.0f},
                 {true, true, false, 1.0f, 0.0f},
                 {true, false, false, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        eng::Director::getInstance()->reset();
        // Settings outlast a director reset. Without the removal, the row with nothing stored
        // could read values left by an earlier launch.
        eng::UserDefault::getInstance()->removeKey("sound_on");
        eng::UserDefault::getInstance()->removeKey("music_on");
        if (c.set) {
            eng::UserDefault::getInstance()->setBoolForKey("sound_on", c.soundOn);
            eng::UserDefault::getInstance()->setBoolForKey("music_on", c.musicOn);
        }
        m_audio->clearCalls();
        launch();
        EXPECT_EQ(m_audio->getEffectsVolume(), c.effects) << c.soundOn << c.musicOn;
        EXPECT_EQ(m_audio->getBackgroundMusicVolume(), c.music) << c.soundOn << c.musicOn;
        EXPECT_EQ(m_audio->getBackgroundMusicPath(), "sound/music_map.mp3");
        // This holds in the rows with the music off as well: the setting brings the volume to 0,
        // while the track is still started and keeps playing silently.
        EXPECT_TRUE(m_audio->isBackgroundMusicPlaying());
        DBHandler::m_instance.close();
    }
}

TEST_F(AppStartTest, AMissingPathFileFailsItsCheckAndTheOtherStepsStillRun) {
    const std::string empty = mapflow::makeTempDir("empty");
    // This replaces the whole list of search paths, so no bundled file can be found in place of
    // the missing one.
    eng::FileUtils::getInstance().setSearchPaths({empty});
    launch();
    EXPECT_TRUE(m_log.contains("Assert failed: CGameLevelPathObj--init error!"));
    // The same 14 steps as in the order test: the failed check is logged but doesn't cut the
    // sequence short.
    EXPECT_EQ(startupSteps().size(), 14u);
    EXPECT_FALSE(CGameLevelPathObj::getInstance().isLoaded());
    // The map then shows no levels, and asking for a level's place reads nothing.
    eng::Director::getInstance()->replaceScene(WorldMapLayer::scene(0, false));
    frame();
    // Removed only after the map scene has been built and run for a frame, since the search path
    // points at this folder until then.
    std::filesystem::remove_all(empty);
    // Without its layout the map is an empty scene: nothing to show, nothing broken.
    EXPECT_EQ(runningMap(), nullptr);
}

TEST_F(AppStartTest, PlayReplacesTheSplashWithTheWorldMapAtTheCurrentLevel) {
    launch();
    frame();
    // Sounds of the launch are forgotten here, so the count of one below belongs to the tap.
    m_audio->clearCalls();
    pressPlay();
    EXPECT_EQ(played("playEffect", "sound/button.mp3"), 1);
    WorldMapLayer* map = runningMap();
    ASSERT_NE(map, nullptr);
    // Compared with the database instead of a fixed number, since the map must open where the
    // player's progress stands.
    EXPECT_EQ(map->getFocusLevel(), DBHandler::m_instance.getMaxPlayLevel());
    EXPECT_FALSE(map->isReturning());
    // The handler stores listener pointers, so the map is cast to its listener base and both sides
    // are compared as the same type.
    EXPECT_EQ(BackButtonHandler::m_instance.getCurrentListener(), static_cast<BackButtonListener*>(map));
}

TEST_F(AppStartTest, BackTwiceOnTheMapOpensAndClosesTheExitConfirmation) {
    launch();
    frame();
    pressPlay();
    WorldMapLayer* map = runningMap();
    ASSERT_NE(map, nullptr);
    eng::KeypadDispatcher* keypad = eng::KeypadDispatcher::getInstance();

    m_audio->clearCalls();
    keypad->dispatchBackClicked();
    frame();
    ExitWP8PopWindow* window = exitWindowOf(map);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(BackButtonHandler::m_instance.getCurrentListener(), static_cast<BackButtonListener*>(window));
    EXPECT_EQ(played("playEffect", "sound/PopUpBox_Open.mp3"), 0); // it opens silently

    // The same key now goes to the window, because opening it made it the current listener; that
    // is why the second press closes instead of opening another.
    keypad->dispatchBackClicked();
    frame();
    EXPECT_EQ(exitWindowOf(map), nullptr);
    // The calls were cleared before the first press, so this one button sound is the total for
    // opening and closing together.
    EXPECT_EQ(played("playEffect", "sound/button.mp3"), 1);
    // The map hears the key again: a third press opens the confirmation once more.
    EXPECT_EQ(BackButtonHandler::m_instance.getCurrentListener(), static_cast<BackButtonListener*>(map));
    keypad->dispatchBackClicked();
    frame();
    EXPECT_NE(exitWindowOf(map), nullptr);
}

TEST_F(AppStartTest, TheExitConfirmationHoldsEveryTouchAndItsButtonsCloseOrEnd) {
    launch();
    frame();
    pressPlay();
    WorldMapLayer* map = runningMap();
    ASSERT_NE(map, nullptr);
    eng::KeypadDispatcher::getInstance()->dispatchBackClicked();
    frame();
    ExitWP8PopWindow* window = exitWindowOf(map);
    ASSERT_NE(window, nullptr);

    // A tap on the current level goes to the confirmation, not to the map.
    LevelNode* first = map->levelNodeOf(1);
    ASSERT_NE(first, nullptr);
    // A node's position is expressed in its parent's space, so the parent does the conversion to
    // the screen point.
    tap(first->getParent()->convertToWorldSpace(first->getPosition()));
    frame();
    EXPECT_FALSE(m_log.contains("WORLD MAP: level 1 chosen"));

    // The lambda captures the window variable by reference, so after the window is opened again
    // and the variable reassigned, the same lambda searches the new one. It gives null both for an
    // unknown name and for a node that isn't a menu item.
    auto itemNamed = [&](const char* name) {
        return dynamic_cast<eng::MenuItem*>(
            findNode(window, [&](eng::Node* n) { return n->getName() == name; }));
    };
    ASSERT_NE(itemNamed("cancel"), nullptr);
    tap(centreOf(itemNamed("cancel")));
    frame();
    EXPECT_EQ(exitWindowOf(map), nullptr);
    EXPECT_FALSE(eng::Director::getInstance()->isEnded());

    // Cancel closed the first window, so a new one has to be opened before its exit item can be
    // tapped.
    eng::KeypadDispatcher::getInstance()->dispatchBackClicked();
    frame();
    window = exitWindowOf(map);
    ASSERT_NE(window, nullptr);
    tap(centreOf(itemNamed("exit")));
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
}

TEST_F(AppStartTest, BackgroundStopsTheFrameLoopAndTheSoundForegroundResumesThem) {
    launch();
    frame();
    m_audio->clearCalls();
    m_app.applicationDidEnterBackground();
    EXPECT_FALSE(eng::Director::getInstance()->isAnimationRunning());
    EXPECT_TRUE(m_audio->isBackgroundMusicPaused());
    EXPECT_GE(callIndex("pauseAllEffects"), 0);
    // The counter is read after going to the background; a frame asked for while the loop is
    // stopped must leave it unchanged, and one after the return must raise it.
    const uint64_t frames = eng::Director::getInstance()->getTotalFrames();
    frame();
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), frames);

    m_app.applicationWillEnterForeground();
    EXPECT_TRUE(eng::Director::getInstance()->isAnimationRunning());
    EXPECT_FALSE(m_audio->isBackgroundMusicPaused());
    EXPECT_GE(callIndex("resumeAllEffects"), 0);
    frame();
    EXPECT_GT(eng::Director::getInstance()->getTotalFrames(), frames);
}

TEST(BackButtonHandlerTest, AListenerThatGoesAwayHandsTheKeyBackAndIsNeverCalled) {
    struct Listener : BackButtonListener {
        void onBackButtonPressedCallback() override { ++presses; }
        int presses = 0;
    };
    BackButtonHandler& handler = BackButtonHandler::m_instance;
    // The handler is one shared instance, so it is emptied before the test and again at the end;
    // listeners don't carry over from or into other tests.
    handler.init();
    handler.BackButtonPressed(); // nobody: nothing happens
    Listener map;
    handler.setCurrentListener(&map);
    {
        // The inner scope decides when the dialog is destroyed. The handler must then fall back to
        // the listener set before it, here the map, without the dialog unregistering by hand.
        Listener dialog;
        handler.setCurrentListener(&dialog);
        handler.BackButtonPressed();
        EXPECT_EQ(dialog.presses, 1);
        EXPECT_EQ(map.presses, 0);
    } // the dialog is destroyed while current
    EXPECT_EQ(handler.getCurrentListener(), &map);
    handler.BackButtonPressed();
    EXPECT_EQ(map.presses, 1);
    {
        // Held by a pointer so that it can be destroyed at a chosen moment, after the map has been
        // removed.
        auto game = std::make_unique<Listener>();
        handler.setCurrentListener(game.get());
        // The map is not current at this point. Removing it must also drop it as the fallback, so
        // once the game is gone there is nobody left and the current listener is null.
        handler.removeListener(&map); // put aside, then gone
        game.reset();
        EXPECT_EQ(handler.getCurrentListener(), nullptr);
    }
    handler.BackButtonPressed();
    // The map object is still alive here, so a count that stays at 1 shows that a removed listener
    // gets no further presses.
    EXPECT_EQ(map.presses, 1);
    handler.init();
}

} // namespace

namespace {

using mapflow::MapFlowTest;

// Fixture for moving between screens without launching the application: it loads the game data
// itself and puts scenes up directly.
class SceneFlowTest : public MapFlowTest {
  protected:
    void SetUp() override {
        MapFlowTest::SetUp();
        loadGameData();
    }
    GameLayer* runningGame() const {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (!scene)
            return nullptr;
        // The game layer is expected directly under the scene; null means that no scene runs or
        // that another screen is up.
        for (const auto& child : scene->getChildren())
            if (auto* game = dynamic_cast<GameLayer*>(child.get()))
                return game;
        return nullptr;
    }
};

TEST_F(SceneFlowTest, TheBackKeyFollowsTheScreensAndNeverReachesOneThatLeft) {
    WorldMapLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(BackButtonHandler::m_instance.getCurrentListener(), static_cast<BackButtonListener*>(map));

    // Map -> game: the game layer takes the key when it is made; the map is forgotten
    // when it leaves.
    eng::Scene* game = GameLayer::scene(1, false);
    ASSERT_NE(game, nullptr);
    eng::Director::getInstance()->replaceScene(game);
    frame();
    GameLayer* layer = runningGame();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(BackButtonHandler::m_instance.getCurrentListener(), static_cast<BackButtonListener*>(layer));
    frame(); // the map scene is gone by now
    EXPECT_EQ(runningMap(), nullptr);

    // Game -> map, as the win and fail dialogs do: the new map takes it; the game layer,
    // gone, is never called.
    eng::Director::getInstance()->replaceScene(WorldMapLayer::scene(1, true));
    frame();
    frame();
    WorldMapLayer* again = runningMap();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isReturning());
    EXPECT_EQ(again->getFocusLevel(), 1);
    EXPECT_EQ(BackButtonHandler::m_instance.getCurrentListener(), static_cast<BackButtonListener*>(again));
    // No launch happened in this fixture, so the handler is connected to the keypad dispatcher
    // here; the key press below travels through both to the map.
    BackButtonHandler::m_instance.connectToKeypad();
    eng::KeypadDispatcher::getInstance()->dispatchBackClicked();
    frame();
    bool confirmation = false;
    for (const auto& child : again->getChildren())
        confirmation |= dynamic_cast<ExitWP8PopWindow*>(child.get()) != nullptr;
    EXPECT_TRUE(confirmation);
}

TEST_F(SceneFlowTest, TheSurfaceGlueLaunchesOnceAndThenRestoresTheGpuState) {
    int comeBack = 0;
    // The reference pointer keeps the observer node alive until it is unregistered at the end of
    // the test.
    eng::RefPtr<eng::Node> observer(eng::Node::create());
    eng::NotificationCenter::getInstance()->addObserver(observer.get(), AppDelegate::EVENT_COME_TO_FOREGROUND,
                                                        [&](eng::Ref*) { ++comeBack; });
    // The running application belongs to the whole process, so an earlier test may already have
    // launched one. If not, the first call launches and sends no event, and a second call sends
    // it; otherwise the single call sends it. Both ways the count ends at 1.
    const bool first = AppDelegate::getRunningApplication() == nullptr;
    AppDelegate::surfaceReady(720, 1280);
    ASSERT_NE(AppDelegate::getRunningApplication(), nullptr);
    if (first) {
        EXPECT_EQ(comeBack, 0);
        EXPECT_EQ(eng::Director::getInstance()->getFrameSize(), eng::Size(720, 1280));
        EXPECT_EQ(eng::Director::getInstance()->getWinSize(), eng::Size(640, 1136));
        ASSERT_NE(eng::Director::getInstance()->getRunningScene(), nullptr);
        AppDelegate::surfaceReady(720, 1280);
    }
    EXPECT_EQ(comeBack, 1);
    EXPECT_NE(eng::ShaderCache::getInstance()->programForKey(eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR),
              nullptr);
    // The callback writes to a local counter through a reference, so it must be unregistered
    // before the test returns.
    eng::NotificationCenter::getInstance()->removeAllObservers(observer.get());
}

} // namespace
