// The shipped level set, levels 1 to 100, read by the game's own loaders from the bundled
// asset folder: every map opens into a full board with its parameter row and its place on
// the world map, boss levels have their boss, every target can be reached on the starting
// board, and the tutorial levels hold what their steps point at.
#include "BoardTestSupport.h"

#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "data/CGameLevelPathObj.h"
#include "gamelayer/GameLayerUtil.h"
#include "gamelayer/GuideStep.h"

#include "base/RefPtr.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

using boardtest::BoardTest;

constexpr int LEVELS = 100;

class ShippedLevelsTest : public BoardTest {
protected:
    eng::RefPtr<GameLayer> open(int level) {
        g_nLevel = level;
        return eng::RefPtr<GameLayer>(GameLayer::create(level, false));
    }
    // How many pieces of the board an obstacle target can take from.
    static std::map<std::string, int> obstacles(GameLayer* layer) {
        std::map<std::string, int> count;
        for (int row = 0; row < layer->rows; ++row)
            for (int column = 0; column < layer->columns; ++column)
                if (MosaroSprite* piece = layer->pieceAt(row, column)) {
                    ++count[piece->getType()];
                    count["bubble"] += (piece->getAttributes() & FLAG_BUBBLE) != 0;
                }
        return count;
    }
};

TEST_F(ShippedLevelsTest, EveryLevelOpensWithItsRowItsPlaceAndAFullBoard) {
    ASSERT_TRUE(CGameLevelPathObj::m_instance.init());
    const auto& path = CGameLevelPathObj::m_instance.getLevelInfos();
    std::set<std::string> targetTypes;
    for (int level = 1; level <= LEVELS; ++level) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(ParamInfoLoader::getInstance().hasLevel(level));
        EXPECT_EQ(path.count(level), 1u);
        m_log.clear();
        eng::RefPtr<GameLayer> layer = open(level);
        ASSERT_TRUE(layer);
        // Nothing of the map, its tables or its pictures is missing or damaged (the board
        // tests run without a player database, whose complaints are not the level's).
        for (const std::string& line : m_log.lines()) {
            EXPECT_EQ(line.rfind("Error in ", 0), 0u) << line;
        }
        MosaroMap* map = layer->getMosaroMap();
        ASSERT_NE(map, nullptr);
        EXPECT_GT(map->getMoveCount(), 0);
        EXPECT_LE(map->getColCount(), 8) << "wider boards leave the screen";
        int cells = 0;
        for (int row = 0; row < layer->rows; ++row) {
            for (int column = 0; column < layer->columns; ++column) {
                MosaroSprite* piece = layer->pieceAt(row, column);
                EXPECT_EQ(piece == nullptr, map->isBlankGrid(row, column)) << row << "," << column;
                cells += piece != nullptr;
                if (piece && piece->isBasicType()) {
                    EXPECT_FALSE(layer->getUtil()->checkSelfMatch(piece)) << row << "," << column;
                }
            }
        }
        EXPECT_GE(cells, 30);

        const bool boss = GameLayerUtil::isBossLevel(level);
        EXPECT_EQ(layer->hasBoss, boss);
        EXPECT_EQ(layer->boss != nullptr, boss);
        const auto& targets = map->targets;
        ASSERT_FALSE(targets.empty());
        const std::map<std::string, int> onBoard = obstacles(layer.get());
        for (const auto& [type, count] : targets) {
            targetTypes.insert(type);
            if (boss) {
                EXPECT_EQ(count, -1) << type;
                continue;
            }
            EXPECT_GT(count, 0) << type;
            // Obstacles never come back once broken: the starting board holds enough of them.
            if (type == "bubble" || type == "shell" || type == "ice" || type == "ice2") {
                auto found = onBoard.find(type);
                EXPECT_GE(found == onBoard.end() ? 0 : found->second, count) << type;
            }
            if (type == "zerg") {
                EXPECT_FALSE(layer->zergs.empty() && layer->zergPositions.empty());
                EXPECT_FALSE(layer->doors.empty());
            }
        }
        const ParamInfo_Config& row = ParamInfoLoader::getInstance().getParamInfoConfig(level);
        EXPECT_LT(row.oneStarScore, row.twoStarScore);
        EXPECT_LT(row.twoStarScore, row.threeStarScore);
        EXPECT_GE(row.fourthScore, row.threeStarScore);
    }
    // Every kind of target is asked for somewhere in the set.
    EXPECT_EQ(targetTypes, (std::set<std::string>{"element0", "element1", "element2", "element3", "element4",
                                                  "element5", "bubble", "shell", "zerg", "ice", "ice2"}));
}

TEST_F(ShippedLevelsTest, TutorialLevelsHoldWhatTheirStepsPointAt) {
    const int scripted[] = {1, 2, 8, 17, 20, 26, 30, 32, 38, 42, 51, 53, 55, 61, 71, 83};
    for (int level = 1; level <= LEVELS; ++level) {
        SCOPED_TRACE(level);
        int steps = 0;
        while (findGuideStep(level, steps + 1))
            ++steps;
        // The table's tutorial length is the script's, and only scripted levels have one.
        EXPECT_EQ(ParamInfoLoader::getInstance().getGuideMoves(level), steps);
        EXPECT_EQ(steps > 0, std::find(std::begin(scripted), std::end(scripted), level) != std::end(scripted));
        if (!steps)
            continue;
        eng::RefPtr<GameLayer> layer = open(level);
        ASSERT_TRUE(layer);
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE(step);
            const GUIDESTEP* script = findGuideStep(level, step);
            if (script->kind == GuideKind::Swap) {
                // Both cells hold movable fish, and their swap lines up three on the
                // starting board (the steps' cells lie apart, so a first line leaves the
                // cells of a later one alone).
                MosaroSprite* a = layer->pieceAt(script->a.row, script->a.column);
                MosaroSprite* b = layer->pieceAt(script->b.row, script->b.column);
                ASSERT_TRUE(a && b);
                EXPECT_TRUE(a->canMove() && b->canMove());
                EXPECT_TRUE(layer->getUtil()->checkSwapMatch(a, b));
            } else if (script->kind == GuideKind::TwoStep) {
                // The item of the lesson lands on a blocker, which it can take away.
                const GUIDEITEMLESSON* lesson = findGuideItemLesson(level);
                ASSERT_NE(lesson, nullptr);
                const int column = static_cast<int>(lesson->x) / 128;
                const int row = static_cast<int>(-lesson->dy) / 128;
                MosaroSprite* piece = layer->pieceAt(row, column);
                ASSERT_NE(piece, nullptr);
                EXPECT_FALSE(piece->isBasicType()) << piece->getType();
                EXPECT_TRUE(piece->isPropRemoveEnable());
            }
        }
    }
}

} // namespace
