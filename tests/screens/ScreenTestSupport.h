// Shared set-up of the screen tests: the bundled assets, the shipped parameter table, a
// fresh director with the game's design size, the silent audio backend, a fresh player
// database in a folder of its own, a recording social network, and helpers that touch the
// screen through the engine's touch dispatch and step the director's clock.
#pragma once

#include "BoardNode.h"
#include "data/ParamInfoLoader.h"
#include "gamelayer/GameLayer.h"
#include "social/SocialNetwork.h"
#include "support/GameStage.h"
#include "support/LevelStart.h"
#include "support/LogCapture.h"
#include "support/PlayerDataFolder.h"
#include "support/RecordingSocialNetwork.h"

#include "director/Director.h"
#include "director/ResolutionPolicy.h"
#include "input/TouchDispatcher.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/SilentAudioEngine.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace screentest {

constexpr float FRAME = 1.0f / 60;

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_data.isOpen());
        m_paths = eng::FileUtils::getInstance().getSearchPaths();
        eng::FileUtils::getInstance().setSearchPaths({std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
        ParamInfoLoader::getInstance().init();
        m_audio = testsupport::resetGameStage();
        auto network = std::make_unique<testsupport::RecordingSocialNetwork>();
        m_network = network.get();
        social::SocialNetwork::setInstance(std::move(network));
        g_nLevel = 1;
        srand48(20261223);
    }
    void TearDown() override {
        m_layer = nullptr;
        eng::Director::getInstance()->reset();
        social::SocialNetwork::setInstance(nullptr);
        eng::FileUtils::getInstance().setSearchPaths(m_paths);
    }

    // Runs the level in a scene and lets the board settle for the given time.
    GameLayer* start(int level, float settle = 1.0f) {
        eng::Scene* scene = GameLayer::scene(level, false);
        EXPECT_NE(scene, nullptr) << level;
        if (!scene) return nullptr;
        eng::Director::getInstance()->runWithScene(scene);
        m_layer = dynamic_cast<GameLayer*>(scene->getChildren().front().get());
        if (m_layer) seconds(settle);
        return m_layer;
    }
    // A scene of its own holding the node, run and entered.
    void show(eng::Node* node) {
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(node);
        eng::Director::getInstance()->runWithScene(scene);
        step();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) eng::Director::getInstance()->step(FRAME);
    }
    void seconds(float s) { step(static_cast<int>(s / FRAME + 0.5f)); }

    // A touch down and up at the point, once the level's target announcement (which takes
    // every touch) has gone.
    void tapAt(const eng::Vec2& world) {
        EXPECT_GE(testsupport::waitForLevelTargets(), 0) << "the target announcement never left";
        auto* touch = eng::TouchDispatcher::getInstance();
        touch->touchBegan(1, world);
        touch->touchEnded(1, world);
    }
    eng::Vec2 cellInWorld(int row, int column) const {
        return m_layer->boardNode->convertToWorldSpace(m_layer->cellPosition(row, column));
    }
    // The centre of a node in world space.
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Rect box = node->getBoundingBox();
        return node->getParent()->convertToWorldSpace(
            eng::Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2));
    }
    int played(const std::string& path) const {
        int n = 0;
        for (const auto& call : m_audio->getCalls()) n += call.op == "playEffect" && call.path == path;
        return n;
    }

    testsupport::PlayerDataFolder m_data;
    testsupport::LogCapture m_log;
    GameLayer* m_layer = nullptr;
    eng::SilentAudioEngine* m_audio = nullptr;
    testsupport::RecordingSocialNetwork* m_network = nullptr;

private:
    std::vector<std::string> m_paths;
};

} // namespace screentest
