// Gravity on small levels with holes, fixed obstacles and blank cells: straight falls,
// sideways slides into pockets nothing can fill from above, the claims of one pass, the
// refill from the top, the drop paths with their timing, and the reachability table.
//   level 71          level 72       level 74 (top of column 1 blank)    level 75
//   1 2 3 1 2         1 2 3          1 # 3                               1 2
//   2 3 1 2 3         2 I 1          2 . 1                               . 3
//   3 1 I 3 1         3 . 2          3 . 2                               . 1
//   1 2 . 1 2         1 . 3          1 2 3                               . I
//   2 3 . 2 3                                                            I .
#include "MatchTestSupport.h"

#include "utils/GameUtil.h"

#include <cmath>

using matchtest::FRAME;
using matchtest::MatchTest;

namespace {

class GravityTest : public MatchTest {
protected:
    // Freezes or empties one cell drawn at random (a blank one stays as it is).
    void disturbOneCell() {
        const int r = static_cast<int>(lrand48() % m_layer->rows);
        const int c = static_cast<int>(lrand48() % m_layer->columns);
        if (m_layer->getMosaroMap()->isBlankGrid(r, c))
            return;
        if (lrand48() % 2) {
            place(r, c, "ice");
        } else if (MosaroSprite* piece = at(r, c)) {
            piece->removeFromParent();
            m_layer->pieces[m_layer->cellIndex(r, c)] = nullptr;
        }
    }
};

TEST_F(GravityTest, ShadowOfAnObstacleIsFilledBySlidesAndTheFirstClaimWins) {
    ASSERT_TRUE(start(71, 0));
    eng::RefPtr<MosaroSprite> left = at(2, 1), right = at(2, 3), ice = at(2, 2), aboveLeft = at(1, 1);
    eng::RefPtr<MosaroSprite> besideLow[2] = {at(3, 1), at(3, 3)};
    step(); // the first still frame runs one gravity pass
    // (3,2) can be reached from (2,3)'s side, so no slide goes to (4,2) from row 3; the
    // cell under the ice is open only to a slide from row 2, and (2,1) is visited first:
    // it slides into (3,2) and falls on to (4,2); (2,3) finds (3,2) claimed and stays. The
    // piece falling into (2,1) from above asks for the same step again and is granted it.
    EXPECT_EQ(at(4, 2), left.get());
    EXPECT_EQ(at(3, 2), aboveLeft.get());
    EXPECT_EQ(at(2, 3), right.get());
    EXPECT_EQ(at(3, 1), besideLow[0].get());
    EXPECT_EQ(at(3, 3), besideLow[1].get());
    ASSERT_EQ(m_layer->dropClaims.size(), 1u);
    EXPECT_EQ(m_layer->dropClaims[0], (Across{2, 1, 3, 2}));

    ASSERT_TRUE(settle());
    EXPECT_EQ(emptyBoardCells(), 0);
    EXPECT_EQ(at(2, 2), ice.get());
}

TEST_F(GravityTest, PocketReachableByADiagonalRouteWaitsForIt) {
    ASSERT_TRUE(start(72, 0));
    eng::RefPtr<MosaroSprite> route = at(1, 0), besideLeft = at(2, 0), besideRight = at(2, 2);
    step();
    // Row 2's neighbours may not slide into (3,1): (2,1) above it is reached from the top
    // through (1,0). The piece of (1,0) comes down that way.
    EXPECT_EQ(at(3, 1), route.get());
    EXPECT_EQ(at(2, 0), besideLeft.get());
    EXPECT_EQ(at(2, 2), besideRight.get());
    ASSERT_TRUE(settle());
    EXPECT_EQ(emptyBoardCells(), 0);
}

TEST_F(GravityTest, BlankTopCellGetsNoRefillAndItsColumnFillsBySlides) {
    ASSERT_TRUE(start(74, 0));
    EXPECT_TRUE(m_layer->getUtil()->isDynamicBlankGrid(0, 1));
    eng::RefPtr<MosaroSprite> corner = at(0, 0);
    step();
    EXPECT_EQ(at(2, 1), corner.get()); // (0,0) slides under the blank cell and falls
    EXPECT_EQ(at(0, 1), nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(at(0, 1), nullptr);
    EXPECT_EQ(emptyBoardCells(), 0);
}

// A still board runs a gravity pass every frame; on cells as a pass left them it has nothing
// to do, but a piece that becomes able to fall, new in its cell or in place (its bubble
// breaks), falls in the next frame that runs one.
TEST_F(GravityTest, PocketNothingReachesStaysOpenUntilAPieceAboveCanFall) {
    struct Case {
        const char* what;
        bool inPlace;
    };
    for (const Case& c : {Case{"a fish replaces the ice", false}, Case{"the bubble breaks", true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start(71));
        ASSERT_TRUE(settle());
        // A colour that makes no line at (2,1) with what lies within two cells of it.
        std::string colour;
        for (const char* type : {"element1", "element2", "element3"}) {
            bool near = false;
            for (int d = -2; d <= 2; ++d)
                near = near || typeAt(2 + d, 1) == type || typeAt(2, 1 + d) == type;
            if (!near) colour = type;
        }
        ASSERT_FALSE(colour.empty());
        // The cells under the ice of (2,2) shut in: nothing falls or slides into them.
        MosaroSprite* wall = c.inPlace ? place(2, 1, colour, FLAG_BUBBLE) : place(2, 1, "ice");
        for (const auto& cell : {std::make_pair(2, 3), std::make_pair(3, 1), std::make_pair(3, 3)})
            place(cell.first, cell.second, "ice");
        for (int row : {3, 4}) {
            at(row, 2)->removeFromParent();
            m_layer->pieces[m_layer->cellIndex(row, 2)] = nullptr;
        }
        ASSERT_TRUE(settle());
        seconds(1.0f);
        EXPECT_EQ(emptyBoardCells(), 2);

        if (c.inPlace)
            wall->removeAttribute(FLAG_BUBBLE);
        else
            place(2, 1, colour);
        step(2);
        EXPECT_TRUE(at(3, 2) || at(4, 2)) << "the piece above falls in the next frames";
        ASSERT_TRUE(settle());
        EXPECT_EQ(emptyBoardCells(), 0);
        eng::Director::getInstance()->reset();
    }
}

// A piece that falls, slides or enters from the top moves from one cell to another: each
// piece stays held by exactly the one cell it ends in, and a settled board counts no busy
// cell (the counts the frame passes rely on to skip still boards).
TEST_F(GravityTest, FallsMovePiecesBetweenCellsKeepingTheirCellCounts) {
    for (int level : {71, 72, 74, 75}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(start(level, 0));
        auto checkCells = [this](const char* when) {
            for (const auto& cell : m_layer->pieces)
                if (cell) {
                    ASSERT_EQ(cell->cellsHeld(), 1) << when << " " << cell->getRow() << "," << cell->getColumn();
                }
        };
        step(); // the first pass: falls, slides and new pieces
        EXPECT_GT(BoardRevision::busyCells(), 0);
        checkCells("after the first pass");
        ASSERT_TRUE(settle());
        checkCells("settled");
        EXPECT_EQ(BoardRevision::busyCells(), 0);
        eng::Director::getInstance()->reset();
    }
}

TEST_F(GravityTest, PathKeepsOnlyTurningPointsAndMovesAtSevenHundredthsPerCell) {
    ASSERT_TRUE(start(75, 0));
    MosaroSprite* piece = at(0, 0);
    GameLayerUtil* util = m_layer->getUtil();
    util->beginDropPass();
    m_layer->dropClaims.clear();
    int row = 0, column = 0;
    util->initDropPath(piece, row, column);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 1);
    const std::vector<eng::Vec2> expected = {m_layer->cellPosition(0, 0), m_layer->cellPosition(3, 0),
                                             m_layer->cellPosition(4, 1)};
    EXPECT_EQ(piece->getDropPath(), expected);

    piece->getDropPath().clear();
    m_layer->dropClaims.clear();
    util->beginDropPass();
    m_layer->drop(piece);
    EXPECT_TRUE(piece->getDropPath().empty());
    EXPECT_EQ(at(4, 1), piece);
    EXPECT_EQ(at(0, 0), nullptr);
    EXPECT_TRUE(piece->getUnStableFlag());
    // Squash 0.02 s, three cells straight, one diagonal, landing bounce 0.38 s.
    const double landing = 0.02 + 3 * 0.07 + std::sqrt(2.0) * 0.07 + 0.38;
    const double t0 = m_time;
    bool straightDone = false;
    while (piece->getUnStableFlag() && m_time - t0 < 2) {
        step();
        if (!straightDone && m_time - t0 >= 0.02 + 0.21 + FRAME) {
            straightDone = true;
            EXPECT_NEAR(piece->getPositionY(), m_layer->cellPosition(3, 0).y - 128 / std::sqrt(2.0f) * 0.0f,
                        60.0f);
            EXPECT_LT(piece->getPositionY(), m_layer->cellPosition(2, 0).y);
        }
    }
    EXPECT_NEAR(m_time - t0, landing, 1.5 * FRAME);
    EXPECT_EQ(piece->getPosition(), m_layer->cellPosition(4, 1));
    EXPECT_EQ(piece->getScale(), 1.0f);
}

TEST_F(GravityTest, UnderTheTimeJumpADropEndsInItsFrameWhereAndAsTheFullFallEnds) {
    ASSERT_TRUE(start(75, 0));
    MosaroSprite* piece = at(0, 0);
    eng::Director::getInstance()->setTimeJump(true);
    m_layer->dropClaims.clear();
    m_layer->getUtil()->beginDropPass();
    m_layer->drop(piece);
    EXPECT_TRUE(piece->getUnStableFlag());
    step();
    eng::Director::getInstance()->setTimeJump(false);
    EXPECT_FALSE(piece->getUnStableFlag());
    EXPECT_EQ(at(4, 1), piece);
    EXPECT_EQ(piece->getPosition(), m_layer->cellPosition(4, 1));
    EXPECT_EQ(piece->getScale(), 1.0f);
    EXPECT_EQ(piece->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(piece->getNumberOfRunningActions(), 0u);
}

TEST_F(GravityTest, ReachabilityTableGivesTheWalksAnswers) {
    for (int level : {61, 71, 72, 74, 75, 76}) {
        ASSERT_TRUE(start(level, 0));
        GameLayerUtil* util = m_layer->getUtil();
        // The level as it is, and then with cells emptied and frozen here and there.
        for (int round = 0; round < 12; ++round) {
            util->beginDropPass();
            for (int r = 0; r < m_layer->rows; ++r)
                for (int c = 0; c < m_layer->columns; ++c)
                    ASSERT_EQ(util->isNotDeathCornerCached(r, c), util->isNotDeathCorner(r, c))
                        << "level " << level << " round " << round << " cell " << r << "," << c;
            disturbOneCell();
        }
        eng::Director::getInstance()->reset();
    }
}

// The pass asks a piece's drop only when maySlideFrom (or an open cell below) says a step
// might exist: wherever it says no, the full question finds no step either.
TEST_F(GravityTest, PieceWithoutASlideCandidateHasNoStep) {
    int asked = 0, slid = 0;
    for (int level : {61, 71, 72, 74, 75, 76}) {
        ASSERT_TRUE(start(level, 0));
        GameLayerUtil* util = m_layer->getUtil();
        for (int round = 0; round < 12; ++round) {
            util->beginDropPass();
            for (int r = 0; r + 1 < m_layer->rows; ++r)
                for (int c = 0; c < m_layer->columns; ++c) {
                    MosaroSprite* piece = at(r, c);
                    if (!piece || !piece->canDrop() || !at(r + 1, c))
                        continue;
                    const bool candidate = util->maySlideFrom(r, c);
                    m_layer->dropClaims.clear();
                    int row = r, column = c;
                    util->initDropPath(piece, row, column);
                    const bool moved = !piece->getDropPath().empty();
                    piece->getDropPath().clear();
                    ++asked;
                    slid += moved ? 1 : 0;
                    if (!candidate) {
                        ASSERT_FALSE(moved) << "level " << level << " round " << round << " cell " << r << "," << c;
                        EXPECT_EQ(row, r);
                        EXPECT_EQ(column, c);
                    }
                }
            disturbOneCell();
        }
        eng::Director::getInstance()->reset();
    }
    // The boards gave both kinds of piece.
    EXPECT_GT(asked, slid);
    EXPECT_GT(slid, 0);
}

TEST_F(GravityTest, RefillDrawsBombsOnlyAboveTheThreshold) {
    // Level 82 refills bombs with probability 0.0005 (below 0.001: never), level 80 with 0.05.
    for (int level : {82, 80}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(start(level));
        int bombs = 0;
        for (int round = 0; round < 8; ++round) {
            for (int c = 0; c < m_layer->columns; ++c)
                for (int r = 0; r < 3; ++r)
                    if (MosaroSprite* piece = at(r, c))
                        piece->setIsNeedRemove(true);
            ASSERT_TRUE(settle(0.1f));
            for (const auto& piece : m_layer->pieces)
                bombs += piece && piece->isBomb();
        }
        if (level == 82) {
            EXPECT_EQ(bombs, 0);
        } else {
            EXPECT_GT(bombs, 0);
        }
        eng::Director::getInstance()->reset();
    }
}

// Each new piece of a refill is of the type its draw gave, from either table: the draws are
// played again from the same random state on the map's tables, round after round (the
// refill remembers the types it has drawn).
TEST_F(GravityTest, RefillMakesEachPieceOfTheTypeItsDrawGave) {
    ASSERT_TRUE(start(80)); // bombs with probability 0.05
    const MosaroMap* map = m_layer->getMosaroMap();
    const float chance = ParamInfoLoader::getInstance().getParamInfoConfig(80).bombChance;
    ASSERT_GT(chance, 0.001f);
    auto randomState = [] {
        unsigned short probe[3] = {1, 2, 3};
        const unsigned short* old = seed48(probe);
        std::vector<unsigned short> state(old, old + 3);
        seed48(state.data());
        return state;
    };
    int bombs = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        // A still, full board (the lines the last refill made are gone): the refill fills
        // the emptied top row in one sweep.
        ASSERT_TRUE(settle());
        for (size_t i = 0; i < m_layer->pieces.size(); ++i)
            ASSERT_TRUE(m_layer->pieces[i] || map->isBlankCell(i)) << i;
        std::vector<int> emptied;
        for (int c = 0; c < m_layer->columns; ++c) {
            GameLayer::PieceRef piece = at(0, c);
            if (!piece) continue;
            m_layer->pieces[m_layer->cellIndex(0, c)] = nullptr;
            piece->removeFromParent();
            emptied.push_back(c);
        }
        std::vector<unsigned short> before = randomState();
        m_layer->dropNewElement();
        std::vector<unsigned short> after = randomState();
        seed48(before.data());
        for (int c : emptied) {
            std::string type = map->drawType(false);
            if (GameUtil::randomNumber(0.0f, 1.0f) < chance) type = map->drawType(true);
            map->getBombMaxTime();
            const MosaroSprite* piece = at(0, c);
            ASSERT_NE(piece, nullptr) << c;
            EXPECT_EQ(piece->getType(), type) << c;
            EXPECT_EQ(piece->getTypeId(), typeIdOf(type)) << c;
            EXPECT_EQ(piece->getAttributes(), attrMaskOfType(type)) << c;
            bombs += piece->isBomb();
        }
        EXPECT_EQ(randomState(), after);
        seed48(after.data());
    }
    EXPECT_GT(bombs, 0);
}

} // namespace
