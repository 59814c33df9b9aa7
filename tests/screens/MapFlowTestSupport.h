// Shared set-up of the start-up, scroll view and world map tests: the bundled assets, a fresh writable folder
// (player database and settings), the silent audio backend, a local social network nobody is logged in to, a
// score server address where nothing answers, a stepped touch clock, a 640 × 960 design area and the start-up
// data (level path file, parameter table, player database, custom shaders) loaded as the splash screen loads
// them.
#pragma once

#include "data/CGameLevelPathObj.h"
#include "data/ParamInfoLoader.h"
#include "database/DBHandler.h"
#include "platform/BackButtonHandler.h"
#include "scene/CustomerShaders.h"
#include "scene/LevelNode.h"
#include "scene/ScrollView.h"
#include "scene/WorldMapLayer.h"
#include "social/FBHandler.h"
#include "social/ScoreServerConfig.h"
#include "social/SynLevelScore.h"
#include "support/GameStage.h"
#include "support/LogCapture.h"

#include "social/SocialNetwork.h"
#include "social/local/LocalSocialNetwork.h"

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "input/KeypadDispatcher.h"
#include "input/TouchDispatcher.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/HttpClient.h"
#include "platform/NotificationCenter.h"
#include "platform/SilentAudioEngine.h"
#include "platform/UserDefault.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace mapflow {

inline std::string makeTempDir(const char* tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("zelvo-screens-") + tag + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) + "/" : std::string();
}

inline std::string bundledAssets() {
    return std::string(ZELVO_TEST_BINARY_DIR) + "/assets";
}

class MapFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_audio = testsupport::resetGameStage();
        m_paths = eng::FileUtils::getInstance().getSearchPaths();
        eng::FileUtils::getInstance().setSearchPaths({bundledAssets()});
        m_writablePrevious = eng::FileUtils::getInstance().getWritablePath();
        m_writable = makeTempDir("data");
        m_store = makeTempDir("store");
        ASSERT_FALSE(m_writable.empty());
        ASSERT_FALSE(m_store.empty());
        eng::FileUtils::getInstance().setWritablePath(m_writable);
        eng::UserDefault::getInstance()->reload();
        social::SocialNetwork::setInstance(
            std::make_unique<social::LocalSocialNetwork>(social::LocalSocialConfig{"tester", m_store}));
        ScoreServerConfig::setBaseUrl("http://127.0.0.1:1/zelvo/");
        BackButtonHandler::m_instance.init();
        m_now = 1000.0;
        ScrollView::setClock([this] { return m_now; });
        srand48(20261223);
    }

    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::current().clear();
        eng::HttpClient::getInstance()->shutdown();
        eng::NotificationCenter::getInstance()->reset();
        BackButtonHandler::m_instance.init();
        ScrollView::setClock({});
        DBHandler::m_instance.close();
        FBHandler::m_instance.clearFriends();
        SynLevelScore::m_instance.clearFriendsScore();
        social::SocialNetwork::setInstance(nullptr);
        ScoreServerConfig::setBaseUrl("");
        eng::FileUtils::getInstance().setSearchPaths(m_paths);
        eng::FileUtils::getInstance().setWritablePath(m_writablePrevious);
        eng::UserDefault::getInstance()->reload();
        std::error_code ec;
        std::filesystem::remove_all(m_writable, ec);
        std::filesystem::remove_all(m_store, ec);
    }

    // What the splash screen loads and the map reads.
    void loadGameData() {
        ASSERT_TRUE(CGameLevelPathObj::getInstance().init());
        ParamInfoLoader::getInstance().init();
        ASSERT_TRUE(DBHandler::m_instance.init());
        ASSERT_TRUE(CustomerShaders::getInstance().init());
    }

    // Runs a map scene and lets it enter; the map layer of it.
    WorldMapLayer* showMap(int level = 0, bool returning = false) {
        eng::Director::getInstance()->runWithScene(WorldMapLayer::scene(level, returning));
        frame();
        return runningMap();
    }

    WorldMapLayer* runningMap() const {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (!scene)
            return nullptr;
        for (const auto& child : scene->getChildren())
            if (auto* map = dynamic_cast<WorldMapLayer*>(child.get()))
                return map;
        return nullptr;
    }

    // One frame of 1/60 s; the touch clock moves with it.
    void frame(float dt = 1.0f / 60) {
        m_now += dt;
        eng::Director::getInstance()->step(dt);
    }

    void touchDown(const eng::Vec2& p, int id = 1) { eng::TouchDispatcher::getInstance()->touchBegan(id, p); }
    void touchMove(const eng::Vec2& p, int id = 1) { eng::TouchDispatcher::getInstance()->touchMoved(id, p); }
    void touchUp(const eng::Vec2& p, int id = 1) { eng::TouchDispatcher::getInstance()->touchEnded(id, p); }
    void tap(const eng::Vec2& p) {
        touchDown(p);
        touchUp(p);
    }

    int played(const std::string& op, const std::string& path) const {
        int n = 0;
        for (const auto& call : m_audio->getCalls())
            n += call.op == op && call.path == path;
        return n;
    }

    eng::SilentAudioEngine* m_audio = nullptr;
    testsupport::LogCapture m_log;
    double m_now = 0;
    std::string m_writable;
    std::string m_store;

  private:
    std::vector<std::string> m_paths;
    std::string m_writablePrevious;
};

} // namespace mapflow
