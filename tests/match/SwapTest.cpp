// The player's touches and swaps, played through the engine's touch dispatch on level 61:
//   r0: 2 3 2 3 2 3
//   r1: 3 2 3 2 3 2
//   r2: 2 3 2 3 2 3
//   r3: 1 1 4 1 5 4    the fish 1 of (4,2) dragged up makes the line 1 1 1 1 of row 3
//   r4: 4 5 1 5 4 5
//   r5: 5 4 5 4 5 4    (5,0) and (5,1) exchanged make no line
#include "MatchTestSupport.h"

#include "scene/TargetLayer.h"

#include <cmath>

using matchtest::FRAME;
using matchtest::MatchTest;

namespace {

class SwapTest : public MatchTest {};

struct DragCase {
    const char* name;
    int row, column;
    float dx, dy;
    bool spendsMove; // a valid swap with (3,2) started
    bool anyMotion;  // some swap (valid or not) started
};

TEST_F(SwapTest, DragsDecideTheSwapPartner) {
    const DragCase cases[] = {
        {"19 points", 4, 2, 0, 19, false, false},
        {"20 points up", 4, 2, 0, 20, true, true},
        {"45 degrees counts as vertical", 4, 2, 25, 25, true, true},
        {"up from the top row", 0, 3, 0, 40, false, false},
        {"sideways onto a fish that makes no line", 5, 0, 40, 0, false, true},
        {"a 19-point sideways drag", 5, 0, -19, 0, false, false},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start(61));
        const std::vector<std::string> before = types();
        MosaroSprite* dragged = at(c.row, c.column);
        drag(c.row, c.column, c.dx, c.dy);
        EXPECT_EQ(m_layer->restMove, c.spendsMove ? 19 : 20);
        EXPECT_EQ(dragged->getUnStableFlag(), c.anyMotion);
        if (c.spendsMove) {
            EXPECT_EQ(at(3, 2), dragged);
        } else {
            EXPECT_EQ(types(), before);
        }
        if (c.anyMotion) {
            EXPECT_EQ(m_layer->selected, nullptr); // a swap ends the selection
        }
        eng::Director::getInstance()->reset();
    }
}

TEST_F(SwapTest, InvalidSwapReturnsBothPiecesAfterThreeTenths) {
    ASSERT_TRUE(start(61));
    MosaroSprite* a = at(5, 0);
    MosaroSprite* b = at(5, 1);
    const eng::Vec2 homeA = a->getPosition(), homeB = b->getPosition();
    m_audio->clearCalls();
    drag(5, 0, 40, 0);
    EXPECT_EQ(played("sound/swap.mp3"), 1);
    // The matrix is as before at once; the pieces travel there and back.
    EXPECT_EQ(at(5, 0), a);
    EXPECT_EQ(at(5, 1), b);
    EXPECT_EQ(a->getRow(), 5);
    EXPECT_EQ(a->getColumn(), 0);
    step(9); // 0.15 s
    EXPECT_NEAR(a->getPositionX(), homeB.x, 0.5f);
    EXPECT_NEAR(b->getPositionX(), homeA.x, 0.5f);
    EXPECT_TRUE(a->getUnStableFlag());
    // Busy meanwhile: a touch is refused.
    tap(2, 2);
    EXPECT_FALSE(m_layer->touchActive);
    step(10); // past 0.3 s
    EXPECT_EQ(a->getPosition(), homeA);
    EXPECT_EQ(b->getPosition(), homeB);
    EXPECT_FALSE(a->getUnStableFlag());
    EXPECT_FALSE(b->getUnStableFlag());
    EXPECT_EQ(m_layer->restMove, 20);
    EXPECT_EQ(m_layer->targetLayer->getShownMoves(), 20);
    EXPECT_EQ(m_layer->score, 0);
    EXPECT_TRUE(m_layer->composeType.empty());
}

TEST_F(SwapTest, ValidSwapSpendsAMoveRemovesFallsAndRefills) {
    ASSERT_TRUE(start(61));
    MosaroSprite* dragged = at(4, 2);
    MosaroSprite* partner = at(3, 2);
    eng::RefPtr<MosaroSprite> line[4] = {at(3, 0), at(3, 1), dragged, at(3, 3)};
    eng::RefPtr<MosaroSprite> above = at(2, 0);
    const eng::Vec2 partnerTo = partner->getPosition() + eng::Vec2(0, -128);
    drag(4, 2, 0, 40);
    EXPECT_EQ(m_layer->restMove, 19);
    EXPECT_EQ(m_layer->targetLayer->getShownMoves(), 19);
    EXPECT_TRUE(m_layer->eatPropPending && m_layer->bombsPending && m_layer->zergsPending &&
                m_layer->bossPending && m_layer->zergRefreshPending);
    EXPECT_EQ(at(3, 2), dragged);
    EXPECT_EQ(at(4, 2), partner);
    EXPECT_TRUE(dragged->getPlayerMatchFlag());
    EXPECT_FALSE(partner->getPlayerMatchFlag());
    // The first colour matched arms it; nothing composes yet.
    EXPECT_EQ(m_layer->composeType, "compose1");
    EXPECT_EQ(m_layer->composeBaseType, "element1");
    EXPECT_FALSE(dragged->getRewardFlag());

    step(10); // the swap moves end after 0.15 s
    EXPECT_EQ(partner->getPosition(), partnerTo);
    for (auto& piece : line)
        EXPECT_TRUE(piece->getIsNeedRemove());

    // The line leaves within its 0.3 s effects; then the fish above fall and new ones enter.
    bool fell = false;
    for (int i = 0; i < 60 && !fell; ++i) {
        step();
        fell = at(3, 0) == above.get();
    }
    ASSERT_TRUE(fell);
    for (auto& piece : line)
        EXPECT_EQ(piece->getParent(), nullptr);
    MosaroSprite* fresh = at(0, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_GT(fresh->getPositionY(), 128.0f * m_layer->rows - 64); // it starts above the board
    EXPECT_TRUE(above->getUnStableFlag());

    ASSERT_TRUE(settle());
    EXPECT_EQ(above->getPosition(), m_layer->cellPosition(3, 0));
    EXPECT_EQ(emptyBoardCells(), 0);
    EXPECT_FALSE(anyLine());
    EXPECT_GE(m_layer->score, 40);
    EXPECT_EQ(m_layer->restMove, 19);
}

TEST_F(SwapTest, FallingPiecesCascadeUntilTheBoardIsStill) {
    // Level 63: column 1 holds 5, 5 above the line and a 5 below it; the fall lines them up.
    ASSERT_TRUE(start(63));
    eng::RefPtr<MosaroSprite> cascade[3] = {at(1, 1), at(2, 1), at(4, 1)};
    drag(4, 2, 0, 40);
    ASSERT_TRUE(settle());
    for (auto& piece : cascade)
        EXPECT_EQ(piece->getParent(), nullptr);
    EXPECT_FALSE(cascade[0]->getPlayerMatchFlag());
    EXPECT_GE(m_layer->score, 40 + 30);
    EXPECT_EQ(m_layer->restMove, 19);
    EXPECT_EQ(emptyBoardCells(), 0);
    EXPECT_FALSE(anyLine());
    EXPECT_GE(played("sound/erase5.mp3"), 1);
    EXPECT_GE(played("sound/erase1.mp3"), 1);
}

TEST_F(SwapTest, SpecialsCannotBeDraggedButFishCanBeDraggedOntoThem) {
    // Level 62 is level 61 with a "compose1" special at (3,2).
    ASSERT_TRUE(start(62));
    MosaroSprite* special = at(3, 2);
    ASSERT_EQ(special->getType(), "compose1");
    // The finger stays down: lifting it this close would fire the special.
    waitForTargets();
    auto* touch = eng::TouchDispatcher::getInstance();
    touch->touchBegan(1, cellInWorld(3, 2));
    touch->touchMoved(1, cellInWorld(3, 2) + eng::Vec2(0, -40));
    EXPECT_EQ(m_layer->restMove, 20);
    EXPECT_FALSE(special->getUnStableFlag());
    EXPECT_EQ(at(3, 2), special);
    EXPECT_EQ(m_layer->selected.get(), special);
    touch->touchCancelled(1, cellInWorld(3, 2));

    MosaroSprite* fish = at(4, 2);
    drag(4, 2, 0, 40);
    EXPECT_EQ(m_layer->restMove, 19);
    EXPECT_EQ(at(3, 2), fish);
    EXPECT_EQ(at(4, 2), special);
}

TEST_F(SwapTest, TappedSpecialIsRemovedWithoutPoints) {
    ASSERT_TRUE(start(62));
    eng::RefPtr<MosaroSprite> special = at(3, 2);
    tap(3, 2);
    EXPECT_TRUE(special->getIsNeedRemove());
    EXPECT_TRUE(special->getUnStableFlag());
    ASSERT_TRUE(settle());
    EXPECT_EQ(special->getParent(), nullptr);
    EXPECT_EQ(m_layer->restMove, 20);
    EXPECT_EQ(emptyBoardCells(), 0);

    // A lift more than 100 points from where the finger went down fires nothing.
    ASSERT_TRUE(start(62));
    special = at(3, 2);
    waitForTargets();
    const eng::Vec2 from = cellInWorld(3, 2);
    auto* touch = eng::TouchDispatcher::getInstance();
    touch->touchBegan(1, from);
    touch->touchEnded(1, from + eng::Vec2(101, 0));
    EXPECT_FALSE(special->getIsNeedRemove());
}

TEST_F(SwapTest, FiveMovesBannerShowsWhenAMoveLeavesFive) {
    for (int moves : {6, 7}) {
        SCOPED_TRACE(moves);
        ASSERT_TRUE(start(61));
        m_layer->restMove = moves;
        const int before = bannersShown();
        drag(4, 2, 0, 40);
        EXPECT_EQ(bannersShown(), before + (moves == 6 ? 1 : 0));
        seconds(3.1f);
        EXPECT_EQ(bannersShown(), before);
        eng::Director::getInstance()->reset();
    }
}

} // namespace
