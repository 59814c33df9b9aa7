// The piece vocabulary: attribute bits of type names and the movement, item, zerg and
// fullness rules on masks.
#include "ElementDefine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Pins down the piece rules as tables of literal cases, so a changed bit or rule fails with the
// name of the case. Type names are first turned into attribute masks, and the movement, item,
// walking, fullness and kind rules then work on those masks, with names needed again only for
// kind, prop and colour. The expected numbers and names are written out here instead of being
// computed from the header. The tests share no state and can run in any order.
TEST(ElementDefine, FlagValuesAndMasksAreTheFixedBits) {
    EXPECT_EQ(FLAG_BASIC, 1);
    EXPECT_EQ(FLAG_EATPROPMONSTER, 8192);
    // Pieces with one of these bits stay put when a move is tried. The jelly and magic terrain
    // bits are left out because a fish on either can still move, as the table of mask rules below
    // shows.
    EXPECT_EQ(MASK_NOT_MOVABLE, FLAG_BUBBLE | FLAG_ICE | FLAG_ICE2 | FLAG_ICE2MAGICTERRAIN | FLAG_SHELL | FLAG_ZERG |
                                    FLAG_END | FLAG_MINIFISHTANK | FLAG_EATPROPMONSTER);
    // Zerg and eat-prop monster are the two obstacles that cannot be moved but still fall, so
    // their bits are taken out of the movable mask.
    EXPECT_EQ(MASK_NOT_DROPPABLE, MASK_NOT_MOVABLE & ~(FLAG_ZERG | FLAG_EATPROPMONSTER));
    // This mask is not a copy of the movable one: jelly is added, while the door bit FLAG_END and
    // FLAG_ICE2MAGICTERRAIN are missing, so a zerg can walk there.
    EXPECT_EQ(MASK_NOT_ZERG_WALKABLE, FLAG_JELLY | FLAG_BUBBLE | FLAG_ICE | FLAG_ICE2 | FLAG_SHELL | FLAG_ZERG |
                                          FLAG_MINIFISHTANK | FLAG_EATPROPMONSTER);
}

// Names carry the piece bits: a bomb fish gets two bits at once, since it is still a basic fish.
// "universal" and unknown names give 0, which the mask rules treat as something that neither moves
// nor falls.
TEST(ElementDefine, AttrMaskOfType) {
    struct Case {
        const char* type;
        int32_t mask;
    } cases[] = {
        {"element3", FLAG_BASIC},
        {"element0", FLAG_BASIC},
        {"bombelement2", FLAG_BASIC | FLAG_BOMB},
        {"bomb", FLAG_BASIC | FLAG_BOMB},
        {"compose1", FLAG_PROP},
        {"compose_universal", FLAG_PROP},
        {"universal", 0},
        {"ice", FLAG_ICE},
        {"ice2", FLAG_ICE2},
        {"ice2magicterrain", FLAG_ICE2MAGICTERRAIN},
        {"shell", FLAG_SHELL},
        {"zerg", FLAG_ZERG},
        {"end", FLAG_END},
        {"minifishtank", FLAG_MINIFISHTANK},
        {"eatpropmonster", FLAG_EATPROPMONSTER},
        {"bubble", FLAG_BUBBLE},
        {"ice3", 0},  // only exact obstacle names count
        {"jelly", 0},
        {"blank", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(attrMaskOfType(c.type), c.mask) << c.type;
}

// Four answers are taken from one mask, and they differ on purpose. Mask 0 holds no blocking bit
// and yet must not move or fall, so testing the blocking masks alone is not enough. A blocking bit
// wins over the piece below it: FLAG_BASIC | FLAG_BUBBLE neither moves nor falls. A free prop
// resists item removal, but a prop in a bubble accepts it.
TEST(ElementDefine, MovementItemAndZergRulesOnMasks) {
    struct Case {
        const char* what;
        int32_t mask;
        bool canMove, canDrop, propRemove, zergWalk;
    } cases[] = {
        {"universal (mask 0)", 0, false, false, true, true},
        {"fish", FLAG_BASIC, true, true, true, true},
        {"bomb fish", FLAG_BASIC | FLAG_BOMB, true, true, true, true},
        {"fish on jelly", FLAG_BASIC | FLAG_JELLY, true, true, true, false},
        {"fish on magic terrain", FLAG_BASIC | FLAG_MAGICTERRAIN, true, true, true, true},
        {"fish in bubble", FLAG_BASIC | FLAG_BUBBLE, false, false, true, false},
        {"prop", FLAG_PROP, true, true, false, true},
        {"prop in bubble", FLAG_PROP | FLAG_BUBBLE, false, false, true, false},
        {"ice", FLAG_ICE, false, false, true, false},
        {"ice2", FLAG_ICE2, false, false, true, false},
        {"ice2 on magic terrain", FLAG_ICE2MAGICTERRAIN, false, false, true, true},
        {"shell", FLAG_SHELL, false, false, true, false},
        {"zerg", FLAG_ZERG, false, true, true, false},
        {"door", FLAG_END, false, false, false, true},
        {"mini fish tank", FLAG_MINIFISHTANK, false, false, true, false},
        {"eat-prop monster", FLAG_EATPROPMONSTER, false, true, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maskCanMove(c.mask), c.canMove) << c.what;
        EXPECT_EQ(maskCanDrop(c.mask), c.canDrop) << c.what;
        EXPECT_EQ(maskIsPropRemoveEnable(c.mask), c.propRemove) << c.what;
        EXPECT_EQ(maskIsZergWalkable(c.mask), c.zergWalk) << c.what;
    }
}

// A counter matters only when its own flag is set, so the other columns hold values that would
// give the opposite answer if they were read. Shell stage 2 comes with tank level 3 and is still
// not full; a plain fish with 4 in the bomb column is full.
TEST(ElementDefine, IsFullPiece) {
    struct Case {
        const char* what;
        int32_t mask;
        int shell, tank, bomb;
        bool full;
    } cases[] = {
        {"plain fish", FLAG_BASIC, 1, 1, 4, true},
        {"bomb with 1 left", FLAG_BASIC | FLAG_BOMB, 1, 1, 1, false},
        {"bomb with 0 left", FLAG_BASIC | FLAG_BOMB, 1, 1, 0, true},
        {"bomb below 0", FLAG_BASIC | FLAG_BOMB, 1, 1, -1, true},
        {"shell stage 2", FLAG_SHELL, 2, 3, 0, false},
        {"shell stage 3", FLAG_SHELL, 3, 1, 4, true},
        {"tank level 2", FLAG_MINIFISHTANK, 3, 2, 0, false},
        {"tank level 3", FLAG_MINIFISHTANK, 1, 3, 4, true},
    };
    // A bomb is full at 0 or below, so a count that has run past zero to -1 still counts, while
    // shell and tank are full at 3.
    for (const auto& c : cases) EXPECT_EQ(isFullPiece(c.mask, c.shell, c.tank, c.bomb), c.full) << c.what;
}

// In the accepted pairs the two names are equal or one contains the other, as "element4" is part
// of "bombelement4". Two bombs of different colours share only the "bomb" beginning and do not
// match. Both argument orders are tried for fish and bomb, since callers may pass either first.
TEST(ElementDefine, IsSameKind) {
    const int32_t fish = FLAG_BASIC, bomb = FLAG_BASIC | FLAG_BOMB;
    struct Case {
        const char* a;
        int32_t ma;
        const char* b;
        int32_t mb;
        bool same;
    } cases[] = {
        {"element4", fish, "element4", fish, true},
        {"bombelement4", bomb, "element4", fish, true},
        {"element4", fish, "bombelement4", bomb, true},
        {"bombelement4", bomb, "bombelement2", bomb, false},
        {"element4", fish, "element2", fish, false},
        {"bombelement4", bomb, "element2", fish, false},
        {"compose4", FLAG_PROP, "element4", fish, false},
        {"bombelement4", bomb, "bomb", fish, true}, // the name rule, not the colour
        {"element4", fish, "element4", bomb, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSameKindOfTypes(c.a, c.ma, c.b, c.mb), c.same) << c.a << " / " << c.b;
        // The interned form answers the same, asked twice (worked out, then remembered).
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(isSameKindOfTypeIds(typeIdOf(c.a), c.ma, typeIdOf(c.b), c.mb), c.same) << c.a << " / " << c.b;
    }
    // The second name is built at run time, so equal ids prove that interning goes by the text and
    // not by the address of a literal.
    EXPECT_EQ(typeIdOf("element4"), typeIdOf(std::string("element") + "4"));
    EXPECT_NE(typeIdOf("element4"), typeIdOf("element2"));
}

// A colour n from 1 to 5 yields "compose" plus n once composeCount has reached n: element3 gives
// nothing at 2 and compose3 at 3. Props keep their own name even at count 0, and a bubble does not
// stop a fish from yielding its prop. Names such as element12 must give nothing, which would fail
// if only the last digit were read.
TEST(ElementDefine, PropTypeFollowsUnlockedKinds) {
    struct Case {
        const char* type;
        int32_t mask;
        int composeCount;
        const char* prop;
    } cases[] = {
        {"element3", FLAG_BASIC, 2, ""},
        {"element3", FLAG_BASIC, 3, "compose3"},
        {"element1", FLAG_BASIC, 1, "compose1"},
        {"element2", FLAG_BASIC, 1, ""},
        {"bombelement5", FLAG_BASIC | FLAG_BOMB, 5, "compose5"},
        {"bombelement5", FLAG_BASIC | FLAG_BOMB, 4, ""},
        {"element1", FLAG_BASIC | FLAG_BUBBLE, 5, "compose1"},
        {"compose2", FLAG_PROP, 0, "compose2"},
        {"compose_universal", FLAG_PROP, 5, "compose_universal"},
        {"universal", 0, 5, ""},
        {"ice", FLAG_ICE, 5, ""},
        {"element0", FLAG_BASIC, 5, ""},
        {"element6", FLAG_BASIC, 5, ""},
        {"element12", FLAG_BASIC, 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(propTypeOf(c.type, c.mask, c.composeCount), c.prop) << c.type << " with " << c.composeCount;
    EXPECT_TRUE(isRowColPropType("compose3"));
    EXPECT_FALSE(isRowColPropType("compose2"));
    EXPECT_FALSE(isRowColPropType(""));
}

// The digit that ends the name is the colour, whatever comes before it. Names that end in
// something else read as 0, the same answer as for element0, so 0 alone does not tell the two
// apart.
TEST(ElementDefine, ColourOfType) {
    EXPECT_EQ(colourOfType("element1"), 1);
    EXPECT_EQ(colourOfType("bombelement4"), 4);
    EXPECT_EQ(colourOfType("compose5"), 5);
    EXPECT_EQ(colourOfType("element0"), 0);
    EXPECT_EQ(colourOfType("compose_universal"), 0);
    EXPECT_EQ(colourOfType("elementx"), 0);
}

TEST(ElementDefine, GridsCompareByRowThenColumn) {
    std::vector<GRID> grids = {{2, 1}, {0, 5}, {2, 0}, {0, 1}};
    std::sort(grids.begin(), grids.end());
    EXPECT_EQ(grids, (std::vector<GRID>{{0, 1}, {0, 5}, {2, 0}, {2, 1}}));
    EXPECT_TRUE(GRID(3, 1) < GRID(3, 2));
    // An element is not less than itself; std::sort needs such a strict order and has undefined
    // behaviour without it.
    EXPECT_FALSE(GRID(3, 2) < GRID(3, 2));
    EXPECT_NE(GRID(1, 2), GRID(2, 1));
}

// The order is a contract with the parameter table, whose target columns are stored by index: slot
// 6 is "bubble" because that column follows the six element columns. Reordering the names would
// attach the targets to the wrong pieces.
TEST(ElementDefine, TargetTableOrder) {
    const std::vector<std::string> expected = {"element0", "element1", "element2", "element3", "element4", "element5",
                                               "bubble",   "shell",    "zerg",     "ice",      "ice2"};
    // Stops the test on a size mismatch, since the loop would otherwise index past the end of
    // expected.
    ASSERT_EQ(TARGET_TYPE_COUNT, static_cast<int>(expected.size()));
    for (int i = 0; i < TARGET_TYPE_COUNT; ++i) EXPECT_EQ(TARGET_TYPES[i], expected[i]);
}

} // namespace
