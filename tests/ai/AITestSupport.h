// Shared set-up of the automatic player's tests: their own small levels and parameter table
// searched before the bundled assets, a fresh director with the game's design size, the
// silent audio backend and a fixed random seed; helpers to open a level for automatic
// plays, to step the director and to look at the board.
#pragma once

#include "BoardNode.h"
#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "data/ParamInfoLoader.h"
#include "gamelayer/GameLayer.h"
#include "gamelayer/GameLayerAI.h"
#include "gamelayer/GameLayerUtil.h"
#include "support/GameStage.h"
#include "support/LogCapture.h"

#include "director/Director.h"
#include "director/ResolutionPolicy.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/SilentAudioEngine.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace aitest {

constexpr float FRAME = 1.0f / 60;

inline std::string fixtureAssets() { return std::string(ZELVO_TEST_FIXTURES) + "/ai"; }
inline std::string fixtureTable() { return std::string(ZELVO_TEST_BINARY_DIR) + "/ai-fixtures"; }

class AITest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_paths = eng::FileUtils::getInstance().getSearchPaths();
        eng::FileUtils::getInstance().setSearchPaths(
            {fixtureAssets(), fixtureTable(), std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
        ParamInfoLoader::getInstance().init();
        m_audio = testsupport::resetGameStage();
        g_nLevel = 1;
        srand48(20261223);
    }
    void TearDown() override {
        m_layer = nullptr;
        eng::Director::getInstance()->reset();
        eng::FileUtils::getInstance().setSearchPaths(m_paths);
    }

    // Runs the level in a scene made for automatic plays, with a record for the level.
    GameLayer* start(int level, int plays = 1000) {
        std::map<int, AIParamInfo> statistics;
        statistics[level].nLevelID = level;
        eng::Scene* scene = GameLayer::scene(level, statistics);
        EXPECT_NE(scene, nullptr) << level;
        if (!scene) return nullptr;
        eng::Director::getInstance()->runWithScene(scene);
        m_layer = dynamic_cast<GameLayer*>(scene->getChildren().front().get());
        if (m_layer) m_layer->aiPlays = plays;
        return m_layer;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) eng::Director::getInstance()->step(FRAME);
    }
    // Steps until the automatic player may act (at most `limit` frames); false if never.
    // At least one frame: what was just started shows as busy only in the next frame.
    bool untilIdle(int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            step();
            if (m_layer->isAIIdle()) return true;
        }
        return false;
    }
    MosaroSprite* at(int row, int column) const { return m_layer->pieceAt(row, column); }
    // Puts a new piece of the type (with the map's bits for it) into the cell, in place of
    // what was there.
    MosaroSprite* place(int row, int column, const std::string& type, ROWCOLPROPTYPE direction = ROWCOL_NONE) {
        const int i = m_layer->cellIndex(row, column);
        if (m_layer->pieces[i]) m_layer->pieces[i]->removeFromParent();
        MosaroSprite* piece =
            MosaroSprite::node({type, MosaroMap::getAttrMaskBit(type)}, row, column, 4, direction);
        piece->setPosition(m_layer->cellPosition(row, column));
        m_layer->boardNode->addChild(piece, 1);
        m_layer->pieces[i] = piece;
        return piece;
    }
    // Takes the cell's piece off the board and leaves the cell empty.
    void clearCell(int row, int column) {
        const int i = m_layer->cellIndex(row, column);
        if (m_layer->pieces[i]) m_layer->pieces[i]->removeFromParent();
        m_layer->pieces[i] = nullptr;
    }
    // An entry of a table of kinds drawn by their `weight`, with one number of `random`.
    template <typename Kind, size_t N, typename Random>
    static const Kind& drawKind(const Kind (&palette)[N], Random& random) {
        int total = 0;
        for (const Kind& k : palette) total += k.weight;
        int pick = static_cast<int>(random() % static_cast<unsigned>(total));
        const Kind* kind = palette;
        while (pick >= kind->weight) pick -= (kind++)->weight;
        return *kind;
    }
    std::string typeAt(int row, int column) const {
        MosaroSprite* piece = at(row, column);
        return piece ? piece->getType() : std::string("-");
    }
    // FNV-1a over the board's types and the collected counts.
    uint64_t boardHash() const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const std::string& s) {
            for (unsigned char ch : s) h = (h ^ ch) * 1099511628211ull;
            h = (h ^ 0xff) * 1099511628211ull;
        };
        for (const auto& piece : m_layer->pieces) mix(piece ? piece->getType() : "-");
        for (const auto& entry : m_layer->collected) mix(entry.first + "=" + std::to_string(entry.second));
        return h;
    }

    GameLayer* m_layer = nullptr;
    eng::SilentAudioEngine* m_audio = nullptr;
    testsupport::LogCapture m_log;

  private:
    std::vector<std::string> m_paths;
};

} // namespace aitest
