// The scroll view driven the way the game drives it: fingers injected through the engine's
// touch dispatcher, the director's clock stepped frame by frame, the touch clock stepped by
// hand. A probe handler after the scroll view stands for the taps inside the container.
#include "MapFlowTestSupport.h"

#include "input/Touch.h"
#include "render/HeadlessRenderer.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"

#include <cmath>

namespace {

using mapflow::MapFlowTest;

// A handler that claims every touch without swallowing it and remembers what it got.
class Probe : public eng::TouchDelegate {
  public:
    // Returning true claims the touch, so the probe also hears how it goes on: moves and an end,
    // or a cancel once the scroll view takes the touch over.
    bool onTouchBegan(eng::Touch*) override {
        ++began;
        return true;
    }
    void onTouchMoved(eng::Touch*) override { ++moved; }
    void onTouchEnded(eng::Touch*) override { ++ended; }
    void onTouchCancelled(eng::Touch*) override { ++cancelled; }
    // The tests tell the two outcomes apart by ended and cancelled: a touch left to the probe
    // ends, a touch taken by the scroll view is cancelled.
    int began = 0, moved = 0, ended = 0, cancelled = 0;
};

// A 640 by 960 view over a 640 by 1920 container, so there are 960 points to scroll vertically and
// none horizontally. Two clocks run apart: frame() advances the animation, m_now dates the
// touches, and a test has to move each one itself.
class ScrollViewTest : public MapFlowTest {
  protected:
    void SetUp() override {
        MapFlowTest::SetUp();
        eng::Scene* scene = eng::Scene::create();
        eng::Layer* content = eng::Layer::create();
        content->setContentSize(eng::Size(640, 1920));
        m_view = ScrollView::create(eng::Size(640, 960), content);
        scene->addChild(m_view.get());
        eng::Director::getInstance()->runWithScene(scene);
        // The last argument keeps the probe from swallowing touches. The dispatcher is handed the
        // address of a fixture member, so TearDown has to take the probe out again before the
        // fixture goes.
        eng::TouchDispatcher::getInstance()->addTargetedDelegate(&m_probe, 1, false);
        frame();
    }
    void TearDown() override {
        eng::TouchDispatcher::getInstance()->removeDelegate(&m_probe);
        // The fixture's own reference to the view is dropped before the base class takes its
        // set-up down.
        m_view = nullptr;
        MapFlowTest::TearDown();
    }
    eng::Vec2 offset() const { return m_view->getContentOffset(); }

    eng::RefPtr<ScrollView> m_view;
    Probe m_probe;
};

TEST_F(ScrollViewTest, LimitsComeFromTheViewAndTheContainerAndClampTheOffset) {
    // The lower limit is the view's size minus the container's: 640 - 640 = 0 across and 960 -
    // 1920 = -960 down. At the upper limit of 0 the lower left corners of both coincide.
    EXPECT_EQ(m_view->minContainerOffset(), eng::Vec2(0, -960));
    EXPECT_EQ(m_view->maxContainerOffset(), eng::Vec2(0, 0));
    // One offset inside the limits, one above, one below, and one sideways. The last keeps its y
    // of -10 but loses its x of 50, because a container as wide as the view has no horizontal
    // room.
    struct Case {
        eng::Vec2 asked, got;
    } cases[] = {{{0, -500}, {0, -500}}, {{0, 300}, {0, 0}}, {{0, -2000}, {0, -960}}, {{50, -10}, {0, -10}}};
    for (const Case& c : cases) {
        // The offset is read back with no frame in between, so the clamping has to happen within
        // the call.
        m_view->setContentOffset(c.asked, true);
        EXPECT_EQ(offset(), c.got) << c.asked.x << "," << c.asked.y;
    }
}

TEST_F(ScrollViewTest, ATapLeavesTheVelocityZeroAndNothingMovesAfterwards) {
    m_view->setContentOffset(eng::Vec2(0, -400));
    touchDown(eng::Vec2(320, 480));
    // Only the touch clock moves on: the finger rests for 0.3 s and lifts where it came down,
    // which must not count as a drag.
    m_now += 0.3;
    touchUp(eng::Vec2(320, 480));
    EXPECT_EQ(m_view->getVelocity(), eng::Vec2(0, 0));
    // Half a second of frames would reveal any leftover inertia as a changed offset.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(offset(), eng::Vec2(0, -400));
    EXPECT_EQ(m_probe.ended, 1);
    EXPECT_EQ(m_probe.cancelled, 0);
}

TEST_F(ScrollViewTest, ADragOfMoreThanTenPointsIsTakenFromTheOtherHandlers) {
    struct Case {
        float distance;
        // Whether the scroll view takes the touch from the probe. The limit itself does not count:
        // 10.0 points still leave the tap to the probe, 10.5 do not.
        bool stolen;
    } cases[] = {{9.5f, false}, {10.0f, false}, {10.5f, true}, {11.0f, true}, {40.0f, true}};
    for (const Case& c : cases) {
        // Assigning a new Probe zeroes the counters but keeps the object's address, so its
        // registration with the dispatcher stays valid.
        m_probe = Probe();
        m_view->setContentOffset(eng::Vec2(0, -400));
        touchDown(eng::Vec2(320, 480));
        m_now += 0.1;
        touchMove(eng::Vec2(320, 480 - c.distance));
        m_now += 0.1;
        // A second move to the same point makes the move count telling: an untaken touch gives the
        // probe two moves, while a taken one gives none, as the cancel already comes with the
        // first.
        touchMove(eng::Vec2(320, 480 - c.distance));
        touchUp(eng::Vec2(320, 480 - c.distance));
        EXPECT_EQ(m_probe.began, 1) << c.distance;
        EXPECT_EQ(m_probe.cancelled, c.stolen ? 1 : 0) << c.distance;
        EXPECT_EQ(m_probe.ended, c.stolen ? 0 : 1) << c.distance;
        // The probe never sees a move after the take-over; the scroll view sees them all.
        EXPECT_EQ(m_probe.moved, c.stolen ? 0 : 2) << c.distance;
        // The container follows the finger over the whole distance, without holding back the first
        // ten points: 9.5 points give -409.5 although the probe keeps that touch.
        EXPECT_FLOAT_EQ(offset().y, -400 - c.distance) << c.distance;
        EXPECT_EQ(m_view->getTrackedTouchCount(), 0u) << c.distance;
        EXPECT_FALSE(m_view->isTouching()) << c.distance;
        frame(); // any inertia is left alone here
        m_view->setContentOffset(eng::Vec2(0, -400));
    }
}

TEST_F(ScrollViewTest, VelocityIsTheMoveOverTheTimeSinceTheLastEventButNeverOverLessThanOneSixtieth) {
    m_view->setContentOffset(eng::Vec2(0, -400));
    touchDown(eng::Vec2(320, 600));
    // Each move is 6 points down. Over 0.5 s that is -12 points per second and over 0.05 s it is
    // -120. Gaps of 0.002 s and 0 s are counted as 1/60 s, which gives -360 and also avoids
    // dividing by zero.
    struct Case {
        double gap;
        float expected;
    } cases[] = {
        {0.5, -6 / 0.5f}, {0.002, -6 * 60.0f}, {0.0, -6 * 60.0f}, {0.05, -6 / 0.05f}, {1.0 / 60, -360.0f}};
    float y = 600;
    // All cases belong to one touch, so each gap runs from the previous move. The finger goes from
    // 600 to 570 and the container to -430, well inside the limits, where no edge resistance
    // disturbs the result.
    for (const Case& c : cases) {
        m_now += c.gap;
        y -= 6;
        touchMove(eng::Vec2(320, y));
        EXPECT_NEAR(m_view->getVelocity().y, c.expected, std::fabs(c.expected) * 1e-4) << c.gap;
        EXPECT_EQ(m_view->getVelocity().x, 0.0f);
    }
    touchUp(eng::Vec2(320, y));
}

TEST_F(ScrollViewTest, BeyondAnEdgeTheFingerMovesTheContainerLessByTheFifthPowerOfTheRemainder) {
    // 20 % of the window height past an edge leaves 0.8^5 of the finger's movement.
    const float beyond = 0.2f * 960;
    // Being 192 points out is 0.2 of the 960 point window, so 0.8 remains and 0.8^5 = 0.32768. A
    // finger movement of 10 points then shifts the container by about 3.28.
    const float factor = static_cast<float>(std::pow(0.8, 5));
    struct Case {
        float start;
        float move;
        float expected;
    } cases[] = {
        {beyond, 10, beyond + 10 * factor},                // past the top, further up
        {-960 - beyond, -10, -960 - beyond - 10 * factor}, // past the bottom, further down
        {beyond, -10, beyond - 10},                        // coming back is not resisted
        {-500, 10, -490},                                  // inside the limits: one to one
    };
    for (const Case& c : cases) {
        // The container is moved directly because the case has to begin beyond an edge, where an
        // offset clamped to the limits could not put it.
        m_view->getContainer()->setPosition(eng::Vec2(0, c.start));
        touchDown(eng::Vec2(320, 400));
        m_now += 0.1;
        touchMove(eng::Vec2(320, 400 + c.move));
        EXPECT_NEAR(offset().y, c.expected, 1e-3) << c.start << " " << c.move;
        // The velocity is the finger's, not the resisted movement.
        EXPECT_NEAR(m_view->getVelocity().y, c.move / 0.1f, 1e-2);
        touchUp(eng::Vec2(320, 400 + c.move));
        m_view->setTouchEnabled(false);
        m_view->setTouchEnabled(true);
    }
}

TEST_F(ScrollViewTest, AContainerBeyondAnEdgeWithoutVelocityReturnsInTwoTenthsOfASecond) {
    struct Case {
        float start, edge;
    } cases[] = {{100, 0}, {-960 - 240, -960}};
    for (const Case& c : cases) {
        m_view->getContainer()->setPosition(eng::Vec2(0, c.start));
        // Six frames are half of the 0.2 s, and the return is even in speed: from 100 the
        // container is then at 50, from -1200 at -1080.
        for (int i = 0; i < 6; ++i)
            frame();
        EXPECT_NEAR(offset().y, (c.start + c.edge) / 2, 0.01) << c.start; // halfway at 0.1 s
        for (int i = 0; i < 5; ++i)
            frame();
        EXPECT_NE(offset().y, c.edge) << c.start; // 11/60 s: not there yet
        frame();
        frame();
        EXPECT_EQ(offset().y, c.edge) << c.start; // 0.2 s and one frame of rounding
        // Another half second shows that the container rests exactly on the edge and does not
        // swing past it.
        for (int i = 0; i < 30; ++i)
            frame();
        EXPECT_EQ(offset().y, c.edge) << c.start;
    }
}

TEST_F(ScrollViewTest, AfterReleaseTheContainerCoastsSlowingDownAndNeverTurnsBack) {
    m_view->setContentOffset(eng::Vec2(0, -400));
    touchDown(eng::Vec2(320, 500));
    // 20 points in 0.1 s set the release speed of 200 that the loop starts from.
    m_now += 0.1;
    touchMove(eng::Vec2(320, 480)); // 200 points per second downwards
    touchUp(eng::Vec2(320, 480));
    float last = offset().y;
    float lastSpeed = 200;
    for (int i = 0; i < 120; ++i) {
        frame();
        const float y = offset().y;
        // Downward movement lowers y, so an offset above the last one would mean that the
        // container turned back. The next check demands the same of the speed, which may only
        // fall.
        EXPECT_LE(y, last);
        EXPECT_LE(-m_view->getVelocity().y, lastSpeed);
        lastSpeed = -m_view->getVelocity().y;
        last = y;
    }
    // Each frame keeps 92 % of the speed: 200 / 60 × (0.92 + 0.92² + ...) = 38.3 points more.
    EXPECT_NEAR(offset().y, -420.0f - 200.0f / 60 * 11.5f, 0.05);
    EXPECT_LE(m_view->getVelocity().y, 0.0f); // never reversed
    // After 120 frames 200 × 0.92^120 is about 0.009 points per second, just under this bound.
    EXPECT_GT(m_view->getVelocity().y, -0.01f);
}

TEST_F(ScrollViewTest, FlungPastTheTopItIsPulledBackToTheEdge) {
    m_view->setContentOffset(eng::Vec2(0, -20));
    touchDown(eng::Vec2(320, 400));
    // 30 points within one sixtieth of a second make a fling of 1800 points per second, starting
    // only 20 points below the top edge.
    m_now += 1.0 / 60;
    touchMove(eng::Vec2(320, 430));
    touchUp(eng::Vec2(320, 430));
    float highest = offset().y;
    for (int i = 0; i < 120; ++i) {
        frame();
        highest = std::max(highest, offset().y);
    }
    // Without this check the test would also pass for a container that simply stopped at the edge
    // and never had to be pulled back.
    EXPECT_GT(highest, 0.0f);
    EXPECT_EQ(offset().y, 0.0f);
}

TEST_F(ScrollViewTest, VerticalOnlyIgnoresHorizontalMovement) {
    m_view->setDirection(ScrollView::DIRECTION_VERTICAL);
    m_view->setContentOffset(eng::Vec2(0, -400));
    // A wider container so that horizontal scrolling would be possible at all.
    m_view->getContainer()->setContentSize(eng::Size(1280, 1920));
    // With a container of 1280 points the horizontal limits are -640 and 0, so -300 leaves room
    // both ways and an unwanted sideways shift would show.
    m_view->setContentOffset(eng::Vec2(-300, -400));
    touchDown(eng::Vec2(320, 480));
    m_now += 0.1;
    touchMove(eng::Vec2(370, 480));
    EXPECT_EQ(offset(), eng::Vec2(-300, -400));
    EXPECT_EQ(m_view->getVelocity(), eng::Vec2(0, 0));
    m_now += 0.1;
    // A slanting move of 30 points right and 30 down: only the downward part reaches the offset
    // and the velocity.
    touchMove(eng::Vec2(400, 450));
    EXPECT_EQ(offset(), eng::Vec2(-300, -430));
    EXPECT_EQ(m_view->getVelocity().x, 0.0f);
    touchUp(eng::Vec2(400, 450));
    for (int i = 0; i < 60; ++i)
        frame();
    // Coasting after the release must keep to the direction as well, not just the drag itself.
    EXPECT_EQ(offset().x, -300.0f);

    m_view->setDirection(ScrollView::DIRECTION_HORIZONTAL);
    const eng::Vec2 before = offset();
    touchDown(eng::Vec2(320, 480));
    m_now += 0.1;
    touchMove(eng::Vec2(300, 400));
    // The finger went 20 points left and 80 down; in horizontal mode only the -20 counts.
    EXPECT_EQ(offset(), before + eng::Vec2(-20, 0));
    touchUp(eng::Vec2(300, 400));
}

TEST_F(ScrollViewTest, TwoFingersPinchButTheZoomStaysOne) {
    m_view->setContentOffset(eng::Vec2(0, -400));
    touchDown(eng::Vec2(300, 400), 1);
    touchDown(eng::Vec2(340, 400), 2);
    // The second finger came down before the first had moved, so both are tracked as a pair and
    // the view no longer counts as being dragged by one finger.
    EXPECT_FALSE(m_view->isTouching());
    EXPECT_EQ(m_view->getTrackedTouchCount(), 2u);
    touchMove(eng::Vec2(200, 400), 1);
    // The fingers are now 240 points apart instead of 40. Such a spread would enlarge the
    // container if zooming were allowed, yet both scale and offset have to stay.
    touchMove(eng::Vec2(440, 400), 2);
    EXPECT_EQ(m_view->getZoomScale(), 1.0f);
    EXPECT_EQ(offset(), eng::Vec2(0, -400));
    touchUp(eng::Vec2(200, 400), 1);
    touchUp(eng::Vec2(440, 400), 2);
    EXPECT_EQ(m_view->getTrackedTouchCount(), 0u);

    // A second finger after the first has moved is refused.
    touchDown(eng::Vec2(300, 400), 1);
    m_now += 0.1;
    touchMove(eng::Vec2(300, 390), 1);
    touchDown(eng::Vec2(340, 400), 2);
    EXPECT_EQ(m_view->getTrackedTouchCount(), 1u);
    EXPECT_TRUE(m_view->isTouching());
    touchUp(eng::Vec2(340, 400), 2);
    touchUp(eng::Vec2(300, 390), 1);
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewAreRefused) {
    m_view->setViewSize(eng::Size(300, 300));
    m_view->setPosition(eng::Vec2(100, 100));
    // The view covers 100 to 400 on both axes, so this point misses it, while (150, 150) below
    // hits it.
    touchDown(eng::Vec2(50, 50), 1);
    EXPECT_EQ(m_view->getTrackedTouchCount(), 0u);
    touchUp(eng::Vec2(50, 50), 1);
    touchDown(eng::Vec2(150, 150), 2);
    EXPECT_EQ(m_view->getTrackedTouchCount(), 1u);
    touchUp(eng::Vec2(150, 150), 2);
    // The same point that was accepted a moment ago is refused once the view is hidden. A new
    // touch id keeps this press apart from the earlier ones.
    m_view->setVisible(false);
    touchDown(eng::Vec2(150, 150), 3);
    EXPECT_EQ(m_view->getTrackedTouchCount(), 0u);
    touchUp(eng::Vec2(150, 150), 3);
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainerPlacedByTheirLowerLeftCorner) {
    eng::Node* child = eng::Node::create();
    // The centred anchor is set on purpose, so that the check below proves that addChild replaced
    // it.
    child->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    child->setTag(7);
    m_view->addChild(child);
    EXPECT_EQ(child->getParent(), m_view->getContainer());
    EXPECT_EQ(child->getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(m_view->getContainer()->getChildByTag(7), child);
}

TEST_F(ScrollViewTest, DrawingIsClippedToTheViewRectangleUnlessClippingIsOff) {
    // Only the headless renderer keeps records of what was drawn, so the test cannot go on with
    // another one.
    auto* renderer = dynamic_cast<eng::HeadlessRenderer*>(eng::Director::getInstance()->getRenderer());
    ASSERT_NE(renderer, nullptr);
    eng::Sprite* sprite = eng::Sprite::create("newUI/level_node.png");
    ASSERT_NE(sprite, nullptr);
    m_view->addChild(sprite);
    m_view->setViewSize(eng::Size(400, 500));
    m_view->setPosition(eng::Vec2(20, 30));
    frame();
    // The expectations sit inside a loop and would all be skipped if the sprite were never drawn;
    // this flag turns that into a failure.
    bool sawSprite = false;
    for (const auto& r : renderer->getRecords()) {
        if (r.texture.find("level_node.png") == std::string::npos)
            continue;
        sawSprite = true;
        EXPECT_TRUE(r.scissored);
        EXPECT_EQ(r.scissor, eng::Rect(20, 30, 400, 500));
    }
    EXPECT_TRUE(sawSprite);
    EXPECT_EQ(m_view->getViewRect(), eng::Rect(20, 30, 400, 500));

    // The loop below counts on the records holding only the newest frame: scissored entries left
    // from the frame before would fail it.
    m_view->setClippingToBounds(false);
    frame();
    for (const auto& r : renderer->getRecords()) {
        if (r.texture.find("level_node.png") != std::string::npos) {
            EXPECT_FALSE(r.scissored);
        }
    }
}

} // namespace
