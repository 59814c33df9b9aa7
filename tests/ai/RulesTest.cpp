// The automatic player's choices on small fixture boards: spending the hat when hurried,
// having a dead board shuffled, and the estimate of the end-of-level bonus.
#include "AITestSupport.h"

using aitest::AITest;

namespace {

class RulesTest : public AITest {};

// Level 1: a hat at (0, 0), a bomb special at (4, 4) (the first special found from the
// bottom up), and a swap that lines up element1 in row 2. The level wants 300 element1.
TEST_F(RulesTest, HurriedPlayerUsesTheHatBeforeAnySwap) {
    struct Case {
        const char* name;
        int restMove;
        int collected;  // element1 already collected
        bool hat;       // the hat is used (else a swap is made)
    };
    const Case cases[] = {
        {"few moves left", 3, 0, true},
        {"many fish still missing", 50, 0, true},  // 50 < 300 / 3 - 2
        {"no hurry", 50, 295, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start(1));
        ASSERT_TRUE(untilIdle());
        ASSERT_EQ(typeAt(0, 0), TYPE_COMPOSE5);
        ASSERT_EQ(typeAt(4, 4), TYPE_COMPOSE1);
        MosaroSprite* a = nullptr;
        MosaroSprite* b = nullptr;
        ASSERT_TRUE(m_layer->getUtil()->isMatch3Enable(a, b)) << "the board has a swap";
        m_layer->restMove = c.restMove;
        m_layer->collected[TYPE_ELEMENT1] = c.collected;
        MosaroSprite* hat = at(0, 0);
        MosaroSprite* bomb = at(4, 4);

        const int result = m_layer->getAI()->updateAIOperation();

        EXPECT_EQ(result, c.hat ? 0 : 1);
        EXPECT_EQ(hat->getIsNeedRemove(), c.hat);
        EXPECT_FALSE(bomb->getIsNeedRemove());
        EXPECT_EQ(m_layer->restMove, c.hat ? c.restMove : c.restMove - 1);
        step(30);
        EXPECT_EQ(typeAt(0, 0) == TYPE_COMPOSE5, !c.hat) << "the hat is gone once used";
        eng::Director::getInstance()->reset();
        m_layer = nullptr;
    }
}

// Level 2: four colours in a pattern without any swap, and no special.
TEST_F(RulesTest, BoardWithoutMovesOrSpecialsIsShuffled) {
    ASSERT_TRUE(start(2));
    ASSERT_TRUE(untilIdle());
    MosaroSprite* a = nullptr;
    MosaroSprite* b = nullptr;
    ASSERT_FALSE(m_layer->getUtil()->isMatch3Enable(a, b));
    std::vector<std::string> before;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) before.push_back(typeAt(r, c));
    m_log.clear();

    EXPECT_EQ(m_layer->getAI()->updateAIOperation(), 0);
    EXPECT_EQ(m_layer->restMove, GameLayer::AI_START_MOVES);
    EXPECT_EQ(m_layer->deadBoardCount, 1);
    step(200);  // the "no possible move" banner, then the shuffle
    EXPECT_EQ(m_log.count("GameLayer::shuffle() -- info"), 1);
    std::vector<std::string> after;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) after.push_back(typeAt(r, c));
    EXPECT_NE(after, before);
    EXPECT_FALSE(m_layer->shuffling);
}

// Level 3: six columns, a level of 30 moves.
TEST_F(RulesTest, RestScoreCountsTheMovesLeftOfTheLevelsOwnAllowance) {
    ASSERT_TRUE(start(3));
    struct Case {
        int restMove;
        int expected;
    };
    const Case cases[] = {
        {100, 30 * 6 * 11},  // nothing used: the whole allowance
        {90, 20 * 6 * 11},
        {70, 0},             // exactly the allowance used
        {40, 0},             // more than the allowance used
    };
    int specials = 0;
    for (const auto& piece : m_layer->pieces) specials += piece && piece->isPropType();
    for (const Case& c : cases) {
        m_layer->restMove = c.restMove;
        EXPECT_EQ(m_layer->getAI()->getRestTotalScore(), c.expected + 60 * specials) << c.restMove;
    }
}

TEST_F(RulesTest, DensityCountsPiecesBetweenTwoNeighboursEachWay) {
    ASSERT_TRUE(start(2));
    ASSERT_TRUE(untilIdle());
    m_log.clear();
    // A full 4 x 4 board: two inner columns in each row, two inner rows in each column.
    EXPECT_EQ(m_layer->debugSanSuiCoef(), 16);
    EXPECT_TRUE(m_log.contains("debugSanSuiCoef --nLevelID: 2  sansuiCoef: 16"));
    m_layer->pieces[m_layer->cellIndex(1, 1)]->removeFromParent();
    m_layer->pieces[m_layer->cellIndex(1, 1)] = nullptr;
    // The cell's own two, and one each for the pieces right of it and below it (those left
    // of it and above it stand at the edge and never counted that way).
    EXPECT_EQ(m_layer->debugSanSuiCoef(), 12);
}

} // namespace
