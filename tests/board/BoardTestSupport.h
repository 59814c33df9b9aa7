// Shared set-up of the board tests: the board fixtures searched before the bundled assets,
// the shipped parameter table loaded, a fresh director with the game's design size, the
// silent audio backend and a fixed random seed.
#pragma once

#include "data/ParamInfoLoader.h"
#include "gamelayer/GameLayer.h"
#include "support/GameStage.h"
#include "support/LogCapture.h"

#include "director/Director.h"
#include "director/ResolutionPolicy.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/SilentAudioEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace boardtest {

inline std::string fixtureLevel(int level) { return "levels/level" + std::to_string(level) + ".tmx"; }

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_paths = eng::FileUtils::getInstance().getSearchPaths();
        eng::FileUtils::getInstance().setSearchPaths(
            {std::string(ZELVO_TEST_FIXTURES) + "/board", std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
        ParamInfoLoader::getInstance().init();
        m_audio = testsupport::resetGameStage();
        g_nLevel = 1;
        srand48(20261223);
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::FileUtils::getInstance().setSearchPaths(m_paths);
    }

    // How often an effect or music file was played since the last clearCalls.
    int played(const std::string& op, const std::string& path) const {
        int n = 0;
        for (const auto& call : m_audio->getCalls()) n += call.op == op && call.path == path;
        return n;
    }

    eng::SilentAudioEngine* m_audio = nullptr;
    testsupport::LogCapture m_log;

private:
    std::vector<std::string> m_paths;
};

} // namespace boardtest
