// Shared set-up of the match tests: their own levels and parameter table searched before the
// bundled assets, a fresh director with the game's design size, the silent audio backend, a
// fixed random seed, and helpers that play a level through the engine's touch dispatch and
// the director's clock.
#pragma once

#include "BoardNode.h"
#include "JellySprite.h"
#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "data/ParamInfoLoader.h"
#include "gamelayer/GameLayer.h"
#include "gamelayer/GameLayerUtil.h"
#include "support/GameStage.h"
#include "support/LevelStart.h"
#include "support/LogCapture.h"

#include "director/Director.h"
#include "director/ResolutionPolicy.h"
#include "input/TouchDispatcher.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/SilentAudioEngine.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace matchtest {

constexpr float FRAME = 1.0f / 60;

class MatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_paths = eng::FileUtils::getInstance().getSearchPaths();
        eng::FileUtils::getInstance().setSearchPaths({std::string(ZELVO_TEST_FIXTURES) + "/match",
                                                      std::string(ZELVO_TEST_BINARY_DIR) + "/match-fixtures",
                                                      std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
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

    // Runs the level in a scene. With settle > 0 the level becomes touchable: its target
    // announcement is waited out, then the board stays still for `settle` seconds. With 0 the
    // level is left at its first frame.
    GameLayer* start(int level, float settle = 0.5f) {
        eng::Scene* scene = GameLayer::scene(level, false);
        EXPECT_NE(scene, nullptr) << level;
        if (!scene)
            return nullptr;
        eng::Director::getInstance()->runWithScene(scene);
        m_layer = dynamic_cast<GameLayer*>(scene->getChildren().front().get());
        if (m_layer && settle > 0) {
            waitForTargets();
            seconds(settle);
        }
        return m_layer;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            eng::Director::getInstance()->step(FRAME);
            m_time += FRAME;
        }
    }
    void seconds(float s) { step(static_cast<int>(s / FRAME + 0.5f)); }
    // Steps until the level's target announcement has gone.
    void waitForTargets() {
        const int frames = testsupport::waitForLevelTargets(m_layer, FRAME);
        EXPECT_GE(frames, 0) << "the target announcement never left";
        m_time += std::max(frames, 0) * FRAME;
    }
    // Steps until the board has been still for the given time (at most `limit` seconds);
    // false when it never got there.
    bool settle(float stillFor = 0.3f, float limit = 30.0f) {
        const double t0 = m_time;
        while (m_time - t0 < limit) {
            step();
            if (!m_layer->busy && m_layer->idleTime >= stillFor)
                return true;
        }
        return false;
    }

    eng::Vec2 cellInWorld(int row, int column) const {
        return m_layer->boardNode->convertToWorldSpace(m_layer->cellPosition(row, column));
    }
    // A finger down on the cell, moved by (dx, dy) world points, and lifted there; the
    // level's target announcement, which takes every touch, is waited out first.
    void drag(int row, int column, float dx, float dy) {
        waitForTargets();
        const eng::Vec2 from = cellInWorld(row, column);
        auto* touch = eng::TouchDispatcher::getInstance();
        touch->touchBegan(1, from);
        touch->touchMoved(1, from + eng::Vec2(dx, dy));
        touch->touchEnded(1, from + eng::Vec2(dx, dy));
    }
    void tap(int row, int column) { drag(row, column, 0, 0); }

    MosaroSprite* at(int row, int column) const { return m_layer->pieceAt(row, column); }
    // Puts a new piece of the type (with the map's bits for it, plus `extra`) into the cell,
    // in place of what was there.
    MosaroSprite* place(int row, int column, const std::string& type, int32_t extra = 0, int bombCount = 4) {
        const int i = m_layer->cellIndex(row, column);
        if (m_layer->pieces[i])
            m_layer->pieces[i]->removeFromParent();
        MosaroSprite* piece = MosaroSprite::node({type, MosaroMap::getAttrMaskBit(type) | extra}, row, column,
                                                 bombCount, ROWCOL_NONE);
        piece->setPosition(m_layer->cellPosition(row, column));
        m_layer->boardNode->addChild(piece, 1);
        m_layer->pieces[i] = piece;
        return piece;
    }
    std::string typeAt(int row, int column) const {
        MosaroSprite* piece = at(row, column);
        return piece ? piece->getType() : std::string();
    }
    // The board's types row by row, "-" for an empty cell.
    std::vector<std::string> types() const {
        std::vector<std::string> out;
        for (const auto& piece : m_layer->pieces)
            out.push_back(piece ? piece->getType() : "-");
        return out;
    }
    bool anyLine() const {
        for (const auto& piece : m_layer->pieces)
            if (piece && m_layer->getUtil()->checkSelfMatch(piece.get()))
                return true;
        return false;
    }
    int emptyBoardCells() const {
        int n = 0;
        for (int r = 0; r < m_layer->rows; ++r)
            for (int c = 0; c < m_layer->columns; ++c)
                n += !at(r, c) && !m_layer->getMosaroMap()->isBlankGrid(r, c);
        return n;
    }
    int played(const std::string& path) const {
        int n = 0;
        for (const auto& call : m_audio->getCalls())
            n += call.op == "playEffect" && call.path == path;
        return n;
    }
    // Children of the game layer at the z-order of the banners.
    int bannersShown() const {
        int n = 0;
        for (const auto& child : m_layer->getChildren())
            n += child->getZOrder() == 5;
        return n;
    }

    GameLayer* m_layer = nullptr;
    eng::SilentAudioEngine* m_audio = nullptr;
    testsupport::LogCapture m_log;
    double m_time = 0;

  private:
    std::vector<std::string> m_paths;
};

} // namespace matchtest
