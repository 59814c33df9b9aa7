// The compose colour rule, played by swaps on level 61 (the line 1 1 1 1 of row 3 made by
// the fish of (4,2) moving up, or by the 4 of (3,2) moving down), level 5 (the same with
// colour 2, where only colour 1 has a special) and level 65 (level 61 with magic terrain
// under (3,0), (3,1) and (3,3)); and the unlock schedule it reads.
#include "MatchTestSupport.h"

using matchtest::MatchTest;

namespace {

class ComposeTest : public MatchTest {
  protected:
    // The specials on the board, as "row,column:type".
    std::vector<std::string> specials() const {
        // Cells are visited row by row, so expected lists must be in that order too: "3,0" before
        // "3,1".
        std::vector<std::string> out;
        for (int r = 0; r < m_layer->rows; ++r)
            for (int c = 0; c < m_layer->columns; ++c)
                if (MosaroSprite* piece = at(r, c); piece && piece->isPropType())
                    out.push_back(std::to_string(r) + "," + std::to_string(c) + ":" + piece->getType());
        return out;
    }
};

// One swap on a fresh board: the state armed before it, the piece dragged, and what must be armed
// and standing on the board afterwards.
struct ComposeCase {
    const char* name;
    int level;
    const char* armed; // composeType before the swap
    int row, column;   // the dragged piece
    // Positive is up, towards row 0: 40 takes the piece of (4,2) to (3,2), and -40 takes that of
    // (3,2) to (4,2). Either way the same two pieces change places.
    float dy;
    std::vector<std::string> specials;
    const char* armedAfter;
    const char* baseAfter;
};

TEST_F(ComposeTest, PlayerMatchesArmAndComposeTheColour) {
    const ComposeCase cases[] = {
        {"the first match of a colour arms it", 61, "", 4, 2, 40, {}, "compose1", "element1"},
        {"the armed colour composes in the touched piece's cell",
         61,
         "compose1",
         4,
         2,
         40,
         {"3,2:compose1"},
         "compose1",
         "element1"},
        {"the partner composes when the touched piece makes no line",
         61,
         "compose1",
         3,
         2,
         -40,
         {"3,2:compose1"},
         "compose1",
         "element1"},
        {"another armed colour is replaced", 61, "compose4", 4, 2, 40, {}, "compose1", "element1"},
        {"compose_universal composes any unlocked colour",
         61,
         "compose_universal",
         4,
         2,
         40,
         {"3,2:compose1"},
         "compose1",
         "element1"},
        {"a locked colour never composes", 5, "compose2", 4, 2, 40, {}, "", "element2"},
        {"magic terrain under a locked colour leaves nothing", 4, "", 4, 2, 40, {}, "", "element2"},
        {"nor with compose_universal", 5, "compose_universal", 4, 2, 40, {}, "", "element2"},
        {"a line on magic terrain composes on every terrain cell",
         65,
         "",
         4,
         2,
         40,
         {"3,0:compose1", "3,1:compose1", "3,3:compose1"},
         "compose1",
         "element1"},
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start(c.level));
        m_layer->composeType = c.armed;
        drag(c.row, c.column, 0, c.dy);
        // Stops here if the drag did not count as a move, since the checks below would then
        // describe a board on which nothing was swapped.
        ASSERT_EQ(m_layer->restMove, 19);
        // Arming is decided at the swap, so it is checked before the board settles; the specials
        // are counted only after.
        EXPECT_EQ(m_layer->composeType, c.armedAfter);
        EXPECT_EQ(m_layer->composeBaseType, c.baseAfter);
        ASSERT_TRUE(settle());
        EXPECT_EQ(specials(), c.specials);
        EXPECT_EQ(m_layer->composeCount, static_cast<int>(c.specials.size()));
        for (const std::string& cell : c.specials) {
            // Reads the cell back from the text: "3,2:compose1" has its row at index 0 and its
            // column at index 2. This holds only for one-digit rows and columns.
            MosaroSprite* special = at(cell[0] - '0', cell[2] - '0');
            // Compared for equality, not as a bit test, so any other flag left on the special
            // fails, including magic terrain.
            EXPECT_EQ(special->getAttributes(), FLAG_PROP);
            EXPECT_EQ(special->getScale(), 1.0f);
        }
        eng::Director::getInstance()->reset();
    }
}

TEST_F(ComposeTest, RowColumnSpecialOfAHorizontalMatchClearsAColumn) {
    // The 3 of (0,1) moved down lines up 3 3 3 in row 1 (and its partner 2 2 2 in row 0).
    ASSERT_TRUE(start(61));
    m_layer->composeType = "compose3";
    // Taken before the drag, because afterwards this piece is in (1,1) and (0,1) holds its
    // partner.
    MosaroSprite* touched = at(0, 1);
    drag(0, 1, 0, -40);
    // The piece is marked at the swap, before the line is cleared; the special itself is looked
    // for only once the board has settled.
    EXPECT_TRUE(touched->getRewardFlag());
    EXPECT_EQ(touched->getRowColPropType(), ROWCOL_COLUMN);
    EXPECT_EQ(m_layer->composeType, "compose3");
    EXPECT_EQ(m_layer->composeBaseType, "element3");
    ASSERT_TRUE(settle());
    // The swap makes two lines, but only the 3s have the armed colour, so the 2s must leave no
    // special.
    ASSERT_EQ(specials().size(), 1u);
    MosaroSprite* special = nullptr;
    // Searched for over the whole board, so the test does not depend on the cell where the special
    // comes to rest.
    for (const auto& piece : m_layer->pieces)
        if (piece && piece->isPropType())
            special = piece.get();
    EXPECT_EQ(special->getType(), "compose3");
    EXPECT_TRUE(special->isColProp());
}

TEST_F(ComposeTest, FallingPieceMatchesNeverCompose) {
    // Level 63: the fall after the player's line lines up 5 5 5 in column 1.
    ASSERT_TRUE(start(63));
    // The reference keeps the piece alive after the board drops it, so its parent can still be
    // asked for below.
    eng::RefPtr<MosaroSprite> cascade = at(1, 1);
    drag(4, 2, 0, 40);
    // Set after the drag, because the player's own match arms its colour at the swap and would
    // overwrite this.
    m_layer->composeType = "compose5"; // armed with the colour the fall will match
    m_layer->composeBaseType = "element5";
    ASSERT_TRUE(settle());
    // Without a parent the piece was really cleared by the fall, so the empty list of specials
    // below means something.
    EXPECT_EQ(cascade->getParent(), nullptr);
    EXPECT_TRUE(specials().empty());
    EXPECT_EQ(m_layer->composeCount, 0);
    // The fall's match neither uses up the armed colour nor changes it.
    EXPECT_EQ(m_layer->composeType, "compose5");
    EXPECT_EQ(m_layer->getBaseTypeCanComb(), "element5");
}

// The levels sit on both sides of each step: the count goes from 1 to 2 between 7 and 8, and from
// 4 to 5 between 54 and 55. The specials do not unlock in the order of their numbers: compose4 is
// open at 26, while compose5 is still closed at 37. The two queries are checked separately: at
// level 1 the count is 1, yet both compose1 and compose2 are reported unlocked.
TEST_F(ComposeTest, UnlockScheduleFollowsTheCurrentLevel) {
    struct Case {
        int level;
        int composeCount;
    } counts[] = {{1, 1}, {7, 1}, {8, 2}, {25, 2}, {26, 3}, {37, 3}, {38, 4}, {54, 4}, {55, 5}, {120, 5}};
    for (const Case& c : counts) {
        g_nLevel = c.level;
        EXPECT_EQ(GameLayerUtil::getComposeCount(), c.composeCount) << c.level;
    }
    struct Unlock {
        const char* type;
        int level;
        bool unlocked;
    } unlocks[] = {{"", 100, false},       {"compose1", 1, true}, {"compose2", 1, true},
                   {"compose3", 7, false}, {"compose3", 8, true}, {"compose5", 37, false},
                   {"compose5", 38, true}, {"compose4", 26, true}};
    for (const Unlock& u : unlocks) {
        g_nLevel = u.level;
        EXPECT_EQ(GameLayerUtil::isPropUnlocked(u.type), u.unlocked) << u.type << " at " << u.level;
    }
    // Must come before the compose_universal query, which does log the error although it answers
    // true. The empty type above is refused without a log line.
    EXPECT_FALSE(m_log.contains("isPropUnlocked -- error!"));
    g_nLevel = 1;
    EXPECT_TRUE(GameLayerUtil::isPropUnlocked("compose_universal"));
    EXPECT_TRUE(m_log.contains("GameLayerUtil::isPropUnlocked -- error!"));
}

TEST_F(ComposeTest, BaseTypeOfAComposeType) {
    // Only a numbered special with a colour of its own maps to a fish; compose_universal, the
    // unknown compose6 and the empty string all give an empty string.
    const std::pair<const char*, const char*> cases[] = {{"compose1", "element1"}, {"compose2", "element2"},
                                                         {"compose5", "element5"}, {"compose_universal", ""},
                                                         {"compose6", ""},         {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(GameLayerUtil::getBaseTypeFromComposeType(c.first), c.second) << c.first;
}

} // namespace
