// The piece: its predicates on real pieces, its special kind against the unlock schedule,
// the bubble cover, the row special's turn, the anchor moves and the order of pieces.
#include "BoardTestSupport.h"

#include "BombElement.h"
#include "Element.h"
#include "MosaroSprite.h"

#include "base/RefPtr.h"
#include "scene/Sprite.h"

#include <cmath>

using boardtest::BoardTest;

namespace {

// Builds a piece at row 2, column 3. The mask is the one attrMaskOfType gives for the name with
// `extra` ORed in, so a case can add flags but never take away those of the type itself. The count
// of 4 and ROWCOL_NONE are defaults for tests that don't look at them. The returned RefPtr holds
// the piece, so a chained call on the result is good until the end of that expression.
eng::RefPtr<MosaroSprite> piece(const std::string& type, int32_t extra = 0, int bombTime = 4,
                                ROWCOLPROPTYPE prop = ROWCOL_NONE) {
    return MosaroSprite::node({type, attrMaskOfType(type) | extra}, 2, 3, bombTime, prop);
}

class MosaroSpriteTest : public BoardTest {};

TEST_F(MosaroSpriteTest, NewPieceCarriesItsCellTypeMaskAndInitialFields) {
    eng::RefPtr<MosaroSprite> p = piece("element3", FLAG_JELLY);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getType(), "element3");
    // FLAG_BASIC comes from the name, FLAG_JELLY from the extra argument; a mask that replaced
    // instead of joining them would fail here.
    EXPECT_EQ(p->getAttributes(), FLAG_BASIC | FLAG_JELLY);
    EXPECT_EQ(p->getRow(), 2);
    EXPECT_EQ(p->getColumn(), 3);
    EXPECT_FALSE(p->getUnStableFlag());
    EXPECT_FALSE(p->getRewardFlag());
    EXPECT_FALSE(p->getIsNeedRemove());
    EXPECT_EQ(p->getValue(), 1);
    EXPECT_TRUE(p->getDropPath().empty());
    EXPECT_FALSE(p->getPlayerMatchFlag());
    EXPECT_EQ(p->shellStage, 1);
    EXPECT_EQ(p->fishTankLevel, 1);
    EXPECT_EQ(p->bombCount, 4);
    EXPECT_EQ(p->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    ASSERT_NE(p->getElementView(), nullptr);
    // The piece takes its size from its view, and the view sits at half that size in the piece's
    // own coordinates, which centres it.
    EXPECT_EQ(p->getContentSize(), p->getElementView()->getContentSize());
    EXPECT_EQ(p->getElementView()->getPosition(),
              eng::Vec2(p->getContentSize().width / 2, p->getContentSize().height / 2));
    // An ordinary piece has an Element and no BombElement; the bomb test below expects the
    // reverse. getElementView() serves callers that don't care which one it is.
    EXPECT_NE(p->getElement(), nullptr);
    EXPECT_EQ(p->getBombElement(), nullptr);
    EXPECT_EQ(p->getBubbleSprite(), nullptr);
}

TEST_F(MosaroSpriteTest, BombPiecesGetTheBombViewAndItsCount) {
    // A count of 6 differs from the helper's default 4, so a count that got lost on the way to the
    // piece or its view would show.
    eng::RefPtr<MosaroSprite> bomb = piece("bombelement4", 0, 6);
    ASSERT_TRUE(bomb);
    EXPECT_EQ(bomb->bombCount, 6);
    EXPECT_NE(bomb->getBombElement(), nullptr);
    EXPECT_EQ(bomb->getElement(), nullptr);
    EXPECT_EQ(bomb->getBombElement()->getCountDown(), 6);
}

TEST_F(MosaroSpriteTest, MovementAndItemPredicatesFollowTheMask) {
    struct Case {
        const char* type;
        int32_t extra;
        bool canMove, canDrop, propRemove, zergWalk;
    };
    // The four answers are independent. A bubble stops element1 from moving and dropping but
    // leaves it open to items, and it even makes compose1 removable, which it is not when bare.
    // Jelly changes only the zerg column. The zerg and eatpropmonster rows drop although they
    // cannot be moved.
    const Case cases[] = {
        {"element1", 0, true, true, true, true},
        {"element1", FLAG_BUBBLE, false, false, true, false},
        {"element1", FLAG_JELLY, true, true, true, false},
        {"element1", FLAG_MAGICTERRAIN, true, true, true, true},
        {"bombelement2", 0, true, true, true, true},
        {"compose1", 0, true, true, false, true},
        {"compose1", FLAG_BUBBLE, false, false, true, false},
        {"universal", 0, false, false, true, true},  // mask 0 neither moves nor drops
        {"ice", 0, false, false, true, false},
        {"ice2", 0, false, false, true, false},
        {"ice2magicterrain", 0, false, false, true, true},
        {"shell", 0, false, false, true, false},
        {"zerg", 0, false, true, true, false},
        {"end", 0, false, false, false, true},
        {"minifishtank", 0, false, false, true, false},
        {"eatpropmonster", 0, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " +" << c.extra);
        eng::RefPtr<MosaroSprite> p = piece(c.type, c.extra);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->canMove(), c.canMove);
        EXPECT_EQ(p->canDrop(), c.canDrop);
        EXPECT_EQ(p->isPropRemoveEnable(), c.propRemove);
        EXPECT_EQ(p->isZergWalkable(), c.zergWalk);
    }
}

TEST_F(MosaroSpriteTest, FullnessOfShellsTanksAndBombs) {
    struct Case {
        const char* type;
        int shellStage, tankLevel, bombCount;
        bool full;
    };
    // Only the counter that belongs to the type decides: a shell is full at stage 3, a tank at
    // level 3, a bomb once its count is 0 or less. Thus shell 2/1/4 is not full, while element2
    // and ice are full with counters that would leave the others unfilled.
    const Case cases[] = {
        {"element2", 1, 1, 4, true},       {"bombelement2", 1, 1, 1, false}, {"bombelement2", 1, 1, 0, true},
        {"bombelement2", 1, 1, -1, true},  {"shell", 1, 1, 4, false},        {"shell", 2, 1, 4, false},
        {"shell", 3, 1, 4, true},          {"minifishtank", 1, 2, 4, false}, {"minifishtank", 1, 3, 4, true},
        {"ice", 1, 1, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.shellStage << "/" << c.tankLevel << "/" << c.bombCount);
        eng::RefPtr<MosaroSprite> p = piece(c.type);
        // A new piece starts at stage 1 and level 1, so the later states are written straight into
        // its fields.
        p->shellStage = c.shellStage;
        p->fishTankLevel = c.tankLevel;
        p->bombCount = c.bombCount;
        EXPECT_EQ(p->isFull(), c.full);
    }
}

TEST_F(MosaroSpriteTest, SameKindMatchesBombsWithTheirColour) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Mixed pairs are listed in both orders because the answer must not depend on which piece is
    // asked. The colour number alone is not enough: compose1 and element1 differ.
    const Case cases[] = {
        {"element4", "element4", true},          {"bombelement4", "element4", true},
        {"element4", "bombelement4", true},      {"bombelement4", "bombelement2", false},
        {"element4", "element2", false},         {"bombelement4", "bombelement4", true},
        {"element1", "ice", false},              {"compose1", "element1", false},
    };
    for (const Case& c : cases) {
        eng::RefPtr<MosaroSprite> a = piece(c.a), b = piece(c.b);
        EXPECT_EQ(a->isSameKind(b.get()), c.same) << c.a << " / " << c.b;
    }
    EXPECT_FALSE(piece("element1")->isSameKind(nullptr));
}

TEST_F(MosaroSpriteTest, PropTypeFollowsTheUnlockedKindsOfTheLevel) {
    struct Case {
        int level;  // 7: one kind, 8: two, 26: three, 54: four, 55: five
        const char* type;
        const char* propType;
    };
    // Element n gives compose n once the level has unlocked n kinds: at level 7 element2 gives "",
    // at level 8 it gives compose2. A bomb follows its colour in the same way. A piece that is
    // already compose4 answers with its own name even at level 1, before that kind is unlocked.
    const Case cases[] = {
        {7, "element1", "compose1"},      {7, "element2", ""},          {8, "element2", "compose2"},
        {8, "element3", ""},              {8, "bombelement2", "compose2"}, {8, "bombelement3", ""},
        {26, "element3", "compose3"},     {54, "element4", "compose4"}, {54, "element5", ""},
        {55, "element5", "compose5"},     {1, "compose4", "compose4"},  {1, "universal", ""},
        {55, "ice", ""},
    };
    for (const Case& c : cases) {
        // The level is a global that the answer depends on, so it is set before each piece is made
        // and asked.
        g_nLevel = c.level;
        EXPECT_EQ(piece(c.type)->getPropType(), c.propType) << c.level << " " << c.type;
    }
    // Three kinds are unlocked here, so element3 leads to compose3 and counts for isRowColProp()
    // without being a special yet.
    g_nLevel = 26;
    EXPECT_TRUE(piece("element3")->isRowColProp());
    EXPECT_FALSE(piece("element3")->isColProp());  // only a prop piece is a row/column special
    EXPECT_TRUE(piece("compose3", 0, 4, ROWCOL_COLUMN)->isColProp());
    EXPECT_FALSE(piece("compose3", 0, 4, ROWCOL_COLUMN)->isRowProp());
    EXPECT_TRUE(piece("compose3", 0, 4, ROWCOL_ROW)->isRowProp());
    // The turn alone does not make a row special; the type must fit as well.
    EXPECT_FALSE(piece("compose1", 0, 4, ROWCOL_ROW)->isRowProp());
}

TEST_F(MosaroSpriteTest, BubbleCoverComesAndGoesWithItsFlag) {
    eng::RefPtr<MosaroSprite> p = piece("element2", FLAG_BUBBLE);
    // Holding the cover here keeps it alive after the piece drops it, so its parent can still be
    // asked for below.
    eng::RefPtr<eng::Sprite> bubble = p->getBubbleSprite();
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->getParent(), p.get());
    EXPECT_EQ(bubble->getPosition(), eng::Vec2(p->getContentSize().width / 2, p->getContentSize().height / 2));

    p->removeAttribute(FLAG_JELLY);  // another flag leaves the cover alone
    EXPECT_EQ(p->getBubbleSprite(), bubble.get());
    p->removeAttribute(FLAG_BUBBLE);
    EXPECT_EQ(p->getAttributes(), FLAG_BASIC);
    EXPECT_EQ(p->getBubbleSprite(), nullptr);
    EXPECT_EQ(bubble->getParent(), nullptr);
    p->addAttribute(FLAG_MAGICTERRAIN);
    EXPECT_EQ(p->getAttributes(), FLAG_BASIC | FLAG_MAGICTERRAIN);
}

TEST_F(MosaroSpriteTest, OnlyARowSpecialTurnsItsView) {
    EXPECT_EQ(piece("compose3", 0, 4, ROWCOL_ROW)->getElementView()->getRotation(), 90.0f);
    EXPECT_EQ(piece("compose3", 0, 4, ROWCOL_COLUMN)->getElementView()->getRotation(), 0.0f);
    EXPECT_EQ(piece("element3", 0, 4, ROWCOL_ROW)->getElementView()->getRotation(), 0.0f);
    eng::RefPtr<MosaroSprite> p = piece("compose3", 0, 4, ROWCOL_COLUMN);
    // The setter must turn the view that already exists, not just store the value.
    p->setRowColPropType(ROWCOL_ROW);
    EXPECT_EQ(p->getRowColPropType(), ROWCOL_ROW);
    EXPECT_EQ(p->getElementView()->getRotation(), 90.0f);
}

TEST_F(MosaroSpriteTest, AnchorMovesKeepAnUnscaledPieceInPlace) {
    eng::RefPtr<MosaroSprite> p = piece("element1");
    p->setPosition(eng::Vec2(100, 200));
    const float h = p->getContentSize().height;
    // With a height of 0 the shifts below would all be 0 and prove nothing.
    ASSERT_GT(h, 0);
    p->changeAnchorInBottom();
    EXPECT_EQ(p->getAnchorPoint(), eng::Vec2(0.5f, 0.0f));
    // Each move adds (new anchor - old anchor) * height to y. With a height of 80, y goes from 200
    // to 160 at the bottom, to 240 at the top and back to 200 in the centre.
    EXPECT_FLOAT_EQ(p->getPositionY(), 200 - 0.5f * h);
    p->changeAnchorInTop();
    EXPECT_EQ(p->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
    EXPECT_FLOAT_EQ(p->getPositionY(), 200 + 0.5f * h);
    p->changeAnchorInCenter();
    EXPECT_FLOAT_EQ(p->getPositionY(), 200);
    EXPECT_FLOAT_EQ(p->getPositionX(), 100);
    // The piece's picture stays where it was on screen all along.
    p->changeAnchorInBottom();
    const eng::Vec2 centre = p->convertToWorldSpace(eng::Vec2(p->getContentSize().width / 2, h / 2));
    EXPECT_FLOAT_EQ(centre.x, 100);
    EXPECT_FLOAT_EQ(centre.y, 200);
}

// A move to the anchor the piece has already leaves it as the full move would, to the bit:
// the anchor's x is put back to the centre, and a y of -0 becomes +0 (y + 0).
TEST_F(MosaroSpriteTest, AnAnchorMoveToTheSameAnchorEndsAsTheFullMove) {
    struct Case {
        float anchorX, anchorY, y;
    };
    // 1e-40 is a subnormal float, which adding zero must leave as it is.
    const Case cases[] = {{0.5f, 0.5f, 200}, {0.3f, 0.5f, 200}, {0.5f, 0.5f, -0.0f},
                          {0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 7}, {0.5f, 1.0f, 1e-40f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchorX << "," << c.anchorY << " y " << c.y);
        eng::RefPtr<MosaroSprite> p = piece("element1");
        p->setAnchorPoint(eng::Vec2(c.anchorX, c.anchorY));
        p->setPosition(eng::Vec2(100, c.y));
        if (c.anchorY == 0.0f) p->changeAnchorInBottom();
        else if (c.anchorY == 1.0f) p->changeAnchorInTop();
        else p->changeAnchorInCenter();
        // The anchor difference is 0, yet the sum is written out because -0 + 0 gives +0, the sign
        // the piece must end with.
        const float expectedY = c.y + (c.anchorY - c.anchorY) * p->getContentSize().height;
        EXPECT_EQ(p->getAnchorPoint(), eng::Vec2(0.5f, c.anchorY));
        // -0 and +0 compare equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(p->getPositionY()), std::signbit(expectedY));
        EXPECT_EQ(p->getPositionY(), expectedY);
        // x stays at 100 even when the anchor's x goes from 0.3 back to 0.5: only y is made up
        // for.
        EXPECT_EQ(p->getPositionX(), 100);
    }
}

TEST_F(MosaroSpriteTest, SortByOrdersRowThenColumn) {
    auto at = [](int row, int column) { return MosaroSprite::node({"element1", FLAG_BASIC}, row, column, 4, ROWCOL_NONE); };
    eng::RefPtr<MosaroSprite> a = at(1, 5), b = at(2, 0), c = at(2, 3);
    // Row 1, column 5 comes before row 2, column 0: the column counts only within one row.
    EXPECT_TRUE(MosaroSprite::sortBy(a.get(), b.get()));
    EXPECT_FALSE(MosaroSprite::sortBy(b.get(), a.get()));
    EXPECT_TRUE(MosaroSprite::sortBy(b.get(), c.get()));
    EXPECT_FALSE(MosaroSprite::sortBy(c.get(), b.get()));
    // A piece is not before itself, as the strict ordering std::sort needs demands.
    EXPECT_FALSE(MosaroSprite::sortBy(c.get(), c.get()));
}

} // namespace
