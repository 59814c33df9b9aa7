/*
 * Tests the progress timer, which shows a part of a sprite as a sweep or a bar. One table checks
 * the computed outline without drawing; the scene tests then check what the renderer records for
 * it and how actions change the percentage frame by frame. Outlines are in fractions of the
 * picture, with y upwards.
 */
#include "VisualFixture.h"
#include "action/ProgressFromTo.h"
#include "action/ProgressTo.h"
#include "scene/ProgressTimer.h"
#include "support/LogCapture.h"

using eng::HeadlessRenderer;
using eng::ProgressTimer;
using eng::Vec2;

namespace {

class ProgressTimerTest : public testsupport::VisualFixture {
protected:
    // Returns null when the picture cannot be loaded, without calling create with a null sprite,
    // which would log a line of its own.
    ProgressTimer* timer() {
        eng::Sprite* sprite = eng::Sprite::create("sheet_64x32.png");
        return sprite ? ProgressTimer::create(sprite) : nullptr;
    }
};

// Joins the points into one string, so their number and order are compared too. Three significant
// digits hide small float errors from the sweep's angles.
std::string outline(const std::vector<Vec2>& points) {
    std::string s;
    char buf[48];
    for (const auto& p : points) {
        std::snprintf(buf, sizeof buf, "(%.3g,%.3g)", double(p.x), double(p.y));
        s += buf;
    }
    return s;
}

} // namespace

TEST_F(ProgressTimerTest, ShownOutlineFollowsTypeMidpointRateAndDirection) {
    struct Case {
        const char* what;
        ProgressTimer::Type type;
        float percent;
        Vec2 midpoint, rate;
        bool reverse;
        const char* outline;
    };
    // A sweep lists the midpoint, the start straight above it, the corners passed, then the end
    // point; 25 % clockwise from the centre ends at (1,0.5). A bar lists bottom left, bottom
    // right, top left, top right. An axis with rate 0 keeps its full length, and the midpoint
    // fixes which side stays put: 25 % from x = 1 covers 0.75 to 1.
    const Case cases[] = {
        {"empty", ProgressTimer::Type::Radial, 0, {0.5f, 0.5f}, {1, 1}, false, ""},
        {"quarter sweep", ProgressTimer::Type::Radial, 25, {0.5f, 0.5f}, {1, 1}, false, "(0.5,0.5)(0.5,1)(1,1)(1,0.5)"},
        {"quarter sweep reversed", ProgressTimer::Type::Radial, 25, {0.5f, 0.5f}, {1, 1}, true,
         "(0.5,0.5)(0.5,1)(0,1)(0,0.5)"},
        {"half sweep", ProgressTimer::Type::Radial, 50, {0.5f, 0.5f}, {1, 1}, false,
         "(0.5,0.5)(0.5,1)(1,1)(1,0)(0.5,0)"},
        {"full sweep closes", ProgressTimer::Type::Radial, 100, {0.5f, 0.5f}, {1, 1}, false,
         "(0.5,0.5)(0.5,1)(1,1)(1,0)(0,0)(0,1)(0.5,1)"},
        {"sweep from a corner", ProgressTimer::Type::Radial, 25, {0, 0}, {1, 1}, false, "(0,0)(0,1)(1,1)(1,0)"},
        {"bar left to right", ProgressTimer::Type::Bar, 50, {0, 0.5f}, {1, 0}, false, "(0,0)(0.5,0)(0,1)(0.5,1)"},
        {"bar right to left", ProgressTimer::Type::Bar, 25, {1, 0.5f}, {1, 0}, false, "(0.75,0)(1,0)(0.75,1)(1,1)"},
        {"bar from the middle both ways", ProgressTimer::Type::Bar, 50, {0.5f, 0.5f}, {1, 1}, false,
         "(0.25,0.25)(0.75,0.25)(0.25,0.75)(0.75,0.75)"},
        {"bar clamped above 100", ProgressTimer::Type::Bar, 150, {0, 0}, {0, 1}, false, "(0,0)(1,0)(0,1)(1,1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressTimer* t = timer();
        ASSERT_NE(t, nullptr);
        t->setType(c.type);
        t->setPercentage(c.percent);
        // Midpoint, rate and direction are set after the percentage, so the outline must follow
        // these setters too.
        t->setMidpoint(c.midpoint);
        t->setBarChangeRate(c.rate);
        t->setReverseDirection(c.reverse);
        EXPECT_EQ(outline(t->shownOutline()), c.outline);
    }
}

TEST_F(ProgressTimerTest, DrawsItsShownPartFromTheSpriteTexture) {
    eng::Scene* scene = runScene();
    ProgressTimer* t = timer();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), eng::Size(64, 32));
    t->setType(ProgressTimer::Type::Bar);
    t->setMidpoint(Vec2(0, 0));
    t->setBarChangeRate(Vec2(1, 0));
    // The 64x32 node is centred on (32, 16), so its bottom left lies at (0, 0) and 25 % of its
    // width is the 16 expected below.
    t->setPosition(32, 16);
    scene->addChild(t);
    frames(1);
    EXPECT_EQ(m_renderer.getDrawCount(), 0) << "nothing shows at 0 %";
    t->setPercentage(25);
    frames(1);
    auto tris = m_renderer.recordsOfKind(HeadlessRenderer::DrawKind::Triangles);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(tris[0].source, "progress");
    EXPECT_EQ(tris[0].texture, fixture("sheet_64x32.png"));
    EXPECT_EQ(tris[0].worldBounds, eng::Rect(0, 0, 16, 32));
}

TEST_F(ProgressTimerTest, ProgressActionsReachTheirValueOnTheLastFrame) {
    eng::Scene* scene = runScene();
    ProgressTimer* t = timer();
    ASSERT_NE(t, nullptr);
    scene->addChild(t);
    t->setPercentage(20);
    t->runAction(eng::ProgressTo::create(1.0f, 80));
    frames(30);
    // 20 to 80 over 60 frames is one point a frame, so the tolerance of 1.5 allows for a slip of
    // one frame.
    EXPECT_NEAR(t->getPercentage(), 50, 1.5f);
    frames(30);
    EXPECT_FLOAT_EQ(t->getPercentage(), 80);
    t->runAction(eng::ProgressFromTo::create(0.5f, 100, 0));
    // 100 to 0 over 30 frames is about 3.3 points a frame, so one frame gives about 96.7. A start
    // from the current 80 would fail the lower bound.
    frames(1);
    EXPECT_LT(t->getPercentage(), 100);
    EXPECT_GT(t->getPercentage(), 90);
    frames(30);
    EXPECT_FLOAT_EQ(t->getPercentage(), 0);
    EXPECT_EQ(t->getNumberOfRunningActions(), 0u);
}

TEST_F(ProgressTimerTest, NeedsASprite) {
    testsupport::LogCapture log;
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}
