// The automatic player's choices on small fixture boards: spending the hat when hurried,
// having a dead board shuffled, and the estimate of the end-of-level bonus.
#include "AITestSupport.h"

#include "platform/Image.h"

#include <cstdio>
#include <unistd.h>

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

// Level 7: ice at (2, 2); swapping (3, 2) and (4, 2) lines up element2 right under it,
// and the level's target, element4, could be lined up in row 5 far from it.
TEST_F(RulesTest, IceIsClearedBeforeTheTargetIsServed) {
    struct Case {
        const char* name;
        int row, column;  // where a special is put (-1: none)
        const char* type;
        ROWCOLPROPTYPE direction;
    };
    const Case cases[] = {
        {"by a swap next to it", -1, -1, "", ROWCOL_NONE},
        {"by a row special in its row", 2, 5, TYPE_COMPOSE3, ROWCOL_ROW},
        {"by a column special in its column", 5, 2, TYPE_COMPOSE3, ROWCOL_COLUMN},
        {"by a bomb special beside it", 1, 1, TYPE_COMPOSE1, ROWCOL_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start(7));
        ASSERT_TRUE(untilIdle());
        ASSERT_EQ(typeAt(2, 2), TYPE_ICE);
        std::map<std::string, std::vector<Match3Group>> moves;
        m_layer->getAI()->getAllMatch3Groups(moves);
        ASSERT_TRUE(moves.count(TYPE_ELEMENT4)) << "a move for the target exists";
        MosaroSprite* special = c.row >= 0 ? place(c.row, c.column, c.type, c.direction) : nullptr;
        MosaroSprite* found = nullptr;
        EXPECT_EQ(m_layer->getAI()->canRemovedByProp(at(2, 2), found), special != nullptr);
        EXPECT_EQ(found, special);
        MosaroSprite* first = nullptr;
        MosaroSprite* second = nullptr;
        ASSERT_TRUE(m_layer->getAI()->canRemovedByMatch3(at(2, 2), first, second));
        const int secondRow = second->getRow(), secondColumn = second->getColumn();

        const int result = m_layer->getAI()->updateAIOperation();

        EXPECT_EQ(result, special ? 0 : 1);
        EXPECT_EQ(m_layer->restMove, special ? 100 : 99);
        if (special) {
            EXPECT_TRUE(special->getIsNeedRemove());
        } else {
            EXPECT_EQ(at(secondRow, secondColumn), first) << "the swap next to the ice was made";
        }
        step();
        ASSERT_TRUE(untilIdle());
        EXPECT_NE(typeAt(2, 2), TYPE_ICE) << "the ice is gone";
        eng::Director::getInstance()->reset();
        m_layer = nullptr;
    }
}

TEST_F(RulesTest, SwapTrialsLeaveTheBoardAsItWas) {
    ASSERT_TRUE(start(7));
    ASSERT_TRUE(untilIdle());
    std::vector<MosaroSprite*> before;
    for (const auto& piece : m_layer->pieces) before.push_back(piece.get());
    MosaroSprite* first = nullptr;
    MosaroSprite* second = nullptr;
    ASSERT_TRUE(m_layer->getAI()->canRemovedByMatch3(at(2, 2), first, second));
    // The moved piece lines up next to the ice.
    ASSERT_TRUE(first && second);
    EXPECT_LE(std::abs(first->getRow() - second->getRow()) + std::abs(first->getColumn() - second->getColumn()), 1);
    std::vector<MosaroSprite*> after;
    for (const auto& piece : m_layer->pieces) after.push_back(piece.get());
    EXPECT_EQ(after, before);
    for (int r = 0; r < m_layer->rows; ++r)
        for (int c = 0; c < m_layer->columns; ++c) {
            EXPECT_EQ(at(r, c)->getRow(), r);
            EXPECT_EQ(at(r, c)->getColumn(), c);
        }
    // Without a special on the board nothing clears it by a special.
    MosaroSprite* none = nullptr;
    EXPECT_FALSE(m_layer->getAI()->canRemovedByProp(at(2, 2), none));
    EXPECT_EQ(none, nullptr);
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

TEST_F(RulesTest, ScreenIsSavedAsAPictureOfTheWindowSize) {
    ASSERT_TRUE(start(2));
    eng::Director::getInstance()->setFrameSize(eng::Size(320, 480));
    step();
    const std::string file = ::testing::TempDir() + "ai_screen_" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(m_layer->getUtil()->saveScreen(file));
    eng::ImageHeader header;
    ASSERT_TRUE(eng::Image::readFileHeader(file, header));
    EXPECT_EQ(header.format, eng::ImageFormat::PNG);
    EXPECT_EQ(header.width, 320);
    EXPECT_EQ(header.height, 480);
    std::remove(file.c_str());
    m_log.clear();
    EXPECT_FALSE(m_layer->getUtil()->saveScreen("/nonexistent-folder/screen.png"));
    EXPECT_TRUE(m_log.contains("saveScreen -- cannot write /nonexistent-folder/screen.png"));
}

} // namespace
