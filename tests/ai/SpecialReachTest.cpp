// Which special clears a piece (GameLayerAI::canRemovedByProp) is read from the automatic
// player's copy of the board. Here, on made-up boards, every answer is compared with the
// rule looked up on the pieces themselves: the first usable special (a prop not covered by
// a bubble nor marked for removal) that is a row special in the piece's row (left to
// right), else a column special in its column (top to bottom), else a bomb special in the
// 3 x 3 square around it (row by row).
#include "AITestSupport.h"

#include <random>

using aitest::AITest;

namespace {

class SpecialReachTest : public AITest {
  protected:
    MosaroSprite* specialByLooking(MosaroSprite* target) const {
        if (!target->isPropRemoveEnable()) return nullptr;
        auto usable = [](MosaroSprite* p) {
            return p && p->isPropType() && !(p->getAttributes() & FLAG_BUBBLE) && !p->getIsNeedRemove();
        };
        const int row = target->getRow(), column = target->getColumn();
        for (int c = 0; c < m_layer->columns; ++c)
            if (MosaroSprite* p = at(row, c); usable(p) && p->isRowProp()) return p;
        for (int r = 0; r < m_layer->rows; ++r)
            if (MosaroSprite* p = at(r, column); usable(p) && p->isColProp()) return p;
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = column - 1; c <= column + 1; ++c)
                if (MosaroSprite* p = at(r, c); usable(p) && p->getType() == TYPE_COMPOSE1) return p;
        return nullptr;
    }
};

TEST_F(SpecialReachTest, MadeUpBoardsFindTheSpecialTheRuleNames) {
    // Level 7 (6 x 6) filled at random: fish, obstacles, specials of every kind turned
    // either way, some under a bubble or marked for removal, and empty cells.
    struct Kind {
        const char* type;
        int weight;
        ROWCOLPROPTYPE direction;
        bool bubble, marked;
    };
    const Kind palette[] = {
        {TYPE_ELEMENT1, 5, ROWCOL_NONE, false, false},   {TYPE_ELEMENT2, 5, ROWCOL_NONE, false, false},
        {TYPE_BOMBELEMENT1, 1, ROWCOL_NONE, false, false}, {TYPE_ICE, 2, ROWCOL_NONE, false, false},
        {TYPE_SHELL, 1, ROWCOL_NONE, false, false},      {TYPE_COMPOSE1, 2, ROWCOL_NONE, false, false},
        {TYPE_COMPOSE3, 1, ROWCOL_ROW, false, false},    {TYPE_COMPOSE3, 1, ROWCOL_COLUMN, false, false},
        {TYPE_COMPOSE5, 1, ROWCOL_NONE, false, false},   {TYPE_COMPOSE2, 1, ROWCOL_ROW, false, false},
        {TYPE_COMPOSE1, 1, ROWCOL_NONE, true, false},    {TYPE_COMPOSE3, 1, ROWCOL_ROW, false, true},
        {TYPE_COMPOSE3, 1, ROWCOL_COLUMN, true, false},  {"", 1, ROWCOL_NONE, false, false},
    };
    std::mt19937 random(11);
    ASSERT_TRUE(start(7));
    ASSERT_TRUE(untilIdle());
    // Every read of the player's kept copy of the board is checked against a full read.
    m_layer->verifySkips = true;
    int asked = 0, found = 0;
    for (int board = 0; board < 200; ++board) {
        SCOPED_TRACE(testing::Message() << "board " << board);
        for (int r = 0; r < m_layer->rows; ++r)
            for (int c = 0; c < m_layer->columns; ++c) {
                // Most cells keep their piece, as from one move to the next.
                if (board > 0 && random() % 3 != 0) continue;
                const Kind* kind = &drawKind(palette, random);
                if (!*kind->type) {
                    clearCell(r, c);
                    continue;
                }
                MosaroSprite* piece = place(r, c, kind->type, kind->direction);
                if (kind->bubble) piece->addAttribute(FLAG_BUBBLE);
                if (kind->marked) piece->setIsNeedRemove(true);
            }
        for (const auto& piece : m_layer->pieces) {
            if (!piece) continue;
            MosaroSprite* special = nullptr;
            const bool any = m_layer->getAI()->canRemovedByProp(piece.get(), special);
            MosaroSprite* expected = specialByLooking(piece.get());
            EXPECT_EQ(any, expected != nullptr);
            EXPECT_EQ(special, expected) << piece->getType() << "@" << piece->getRow() << "," << piece->getColumn();
            ++asked;
            found += any;
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(found, asked / 4) << "many pieces have a special that clears them";
    EXPECT_LT(found, asked) << "and some have none";
    EXPECT_GT(m_layer->skipChecks, 200);
    EXPECT_EQ(m_layer->skipMismatches, 0);
}

} // namespace
