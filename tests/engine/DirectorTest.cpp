/*
 * Drives the director frame by frame and checks what a frame does and in which order, how scenes
 * are replaced and ended, what pausing and stopping hold back, how the design area is fitted to a
 * screen, and what a reset forgets. Helper objects append a word to a shared journal when the
 * engine calls or destroys them, so the order across different objects can be compared as one
 * list. Replacing a scene and ending the director only take effect during a later phase or frame,
 * so the tests make the request, step, and then look.
 */
#include "EngineFixture.h"
#include "action/ActionManager.h"
#include "action/CallFunc.h"
#include "action/CallFuncN.h"
#include "action/MoveBy.h"
#include "director/Scheduler.h"
#include "render/HeadlessRenderer.h"
#include "scene/LayerColor.h"
#include "scene/Node.h"

#include <string>
#include <vector>

using namespace eng;

namespace {

using Journal = std::vector<std::string>;

class DirectorTest : public testsupport::EngineFixture {
protected:
    // Outlives the scenes the fixture's tear-down still sends through their exit.
    Journal j;
};

struct Drawn : Node {
    // The object returned belongs to the pool alone; it has to be added to a parent before the
    // pool drains at the end of a frame.
    static Drawn* create(Journal* j) {
        auto* d = new Drawn();
        d->journal = j;
        d->autorelease();
        return d;
    }
    void draw(Renderer&, const AffineTransform&) override { journal->push_back("draw"); }
    void update(float) override { journal->push_back("update"); }
    Journal* journal = nullptr;
};

struct StageScene : Scene {
    static StageScene* create(Journal* j, const std::string& name) {
        auto* s = new StageScene();
        s->journal = j;
        s->setName(name);
        s->autorelease();
        return s;
    }
    // Writes to the journal before calling the base class, so the scene's entry stands ahead of
    // anything its children might add while entering.
    void onEnter() override {
        journal->push_back("enter " + getName());
        Scene::onEnter();
    }
    void onExit() override {
        journal->push_back("exit " + getName());
        Scene::onExit();
    }
    Journal* journal = nullptr;
};

// Makes the draining of the pool visible: with no owner but the pool, it writes its word the
// moment the pool lets go.
struct Doomed : Ref {
    explicit Doomed(Journal* j) : journal(j) {}
    ~Doomed() override { journal->push_back("drain"); }
    Journal* journal;
};

} // namespace

TEST_F(DirectorTest, StepRunsHandOffUpdatesActionsSceneSwitchDrawAndDrainInThatOrder) {
    StageScene* first = StageScene::create(&j, "first");
    director()->runWithScene(first);
    Drawn* node = Drawn::create(&j);
    first->addChild(node);
    node->scheduleUpdate();
    node->runAction(CallFunc::create([&] { j.push_back("action"); }));
    StageScene* second = StageScene::create(&j, "second");
    // This node has no update scheduled, so the single "update" expected below comes from the
    // first scene and the single "draw" from the second.
    second->addChild(Drawn::create(&j));
    director()->replaceScene(second);
    EXPECT_EQ(director()->getRunningScene(), first);
    director()->getScheduler()->performFunctionInMainThread([&] { j.push_back("hand-off"); });
    (new Doomed(&j))->autorelease();
    // Discards what the set-up has written, so that the list holds one step and nothing else.
    j.clear();
    director()->step(kFrame);
    // The old scene still gets its update and action in this frame; the switch comes after them
    // and before drawing, so the new scene is the one drawn.
    EXPECT_EQ(j, (Journal{"hand-off", "update", "action", "exit first", "enter second", "draw", "drain"}));
    EXPECT_EQ(director()->getRunningScene(), second);
}

TEST_F(DirectorTest, ReplacedSceneIsCleanedUpAndFreed) {
    int ticks = 0;
    Scene* first = Scene::create();
    director()->runWithScene(first);
    Node* n = Node::create();
    first->addChild(n);
    n->schedule([&](float) { ++ticks; }, "tick");
    // Runs for 10 s, far longer than the two frames below, so it can only disappear through the
    // clean-up of its node.
    n->runAction(MoveBy::create(10, Vec2(1, 0)));
    // Has to be taken before the replacement scene is made: three objects go and one comes, which
    // gives the difference of two.
    int before = liveRefCount();
    director()->replaceScene(Scene::create());
    frames(2);
    // The first frame ticks the old scene before the switch; the second must not tick it again.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
    // The old scene, its node and its action are gone; the new scene lives in their place.
    EXPECT_EQ(liveRefCount(), before - 2);
}

TEST_F(DirectorTest, PauseStopsUpdatesAndActionsButNotDrawingOrHandOff) {
    Scene* scene = runScene();
    Drawn* node = Drawn::create(&j);
    scene->addChild(node);
    node->scheduleUpdate();
    node->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    director()->pause();
    EXPECT_TRUE(director()->isPaused());
    int handed = 0;
    director()->getScheduler()->performFunctionInMainThread([&] { ++handed; });
    frames(3);
    // Three frames give three draws and not one "update", although the node is scheduled.
    EXPECT_EQ(j, (Journal{"draw", "draw", "draw"}));
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(director()->getTotalTime(), 0);
    director()->resume();
    frames(1);
    // One frame of 1/60 s is a sixth of the 0.1 s move, so 60 / 6 = 10. The paused frames
    // contributed nothing.
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
}

TEST_F(DirectorTest, StoppedFrameLoopDoesNothingUntilStartedAgain) {
    Scene* scene = runScene();
    int ticks = 0, handed = 0;
    scene->schedule([&](float) { ++ticks; }, "t");
    director()->stopAnimation();
    // Unlike a pause, a stopped loop also holds back handed-over functions. This one stays queued
    // and runs in the first frame after the restart.
    director()->getScheduler()->performFunctionInMainThread([&] { ++handed; });
    frames(3);
    EXPECT_FALSE(director()->isAnimationRunning());
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(handed, 0);
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    director()->startAnimation();
    frames(1);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(handed, 1);
}

TEST_F(DirectorTest, EndExitsTheSceneAndStopsStepping) {
    director()->runWithScene(StageScene::create(&j, "only"));
    int ticks = 0;
    director()->getRunningScene()->schedule([&](float) { ++ticks; }, "t");
    frames(1);
    // Ended from inside one of the scene's own call-backs, which goes on using its node.
    Node* button = Node::create();
    director()->getRunningScene()->addChild(button);
    std::string seen;
    button->runAction(CallFuncN::create([&](Node* self) {
        // Only a request at this point: the scene stays entered until this frame is over, so the
        // running action can go on using its node.
        director()->end();
        seen = self->isRunning() ? "still running" : "gone";
    }));
    frames(1);
    EXPECT_TRUE(director()->isEnded());
    EXPECT_EQ(seen, "still running");
    // The exit has not happened yet; it is done by the following frame.
    EXPECT_EQ(j.back(), "enter only");
    frames(1);
    EXPECT_EQ(j.back(), "exit only");
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    frames(3);
    // One tick from the first frame and one from the frame that asked for the end. The frame that
    // carries out the exit no longer ticks.
    EXPECT_EQ(ticks, 2);
}

TEST_F(DirectorTest, DrawingGoesThroughTheRendererInZOrder) {
    HeadlessRenderer renderer;
    director()->setRenderer(&renderer);
    Scene* scene = runScene();
    LayerColor* back = LayerColor::create(Color4B(0, 0, 255, 128), 100, 50);
    LayerColor* front = LayerColor::create(Color4B(255, 0, 0, 255), 10, 10);
    front->setPosition(20, 30);
    front->setScale(2);
    // Added in the opposite order to their z values, so a renderer called in insertion order would
    // fail the test.
    scene->addChild(front, 1);
    scene->addChild(back, -1);
    Node* hidden = LayerColor::create(Color4B(0, 255, 0, 255), 10, 10);
    hidden->setVisible(false);
    scene->addChild(hidden);
    director()->step(kFrame);
    const auto& records = renderer.getRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].color, Color4B(0, 0, 255, 128));
    EXPECT_EQ(records[1].color, Color4B(255, 0, 0, 255));
    // The scaled size is 10 * 2 = 20 each way, growing from the layer's position.
    EXPECT_EQ(records[1].worldBounds, Rect(20, 30, 20, 20));
    // The renderer is a local of this test, so the director has to let go of it before it is
    // destroyed.
    director()->setRenderer(nullptr);
}

TEST_F(DirectorTest, ShowAllFitsTheDesignAreaIntoEveryTargetFrame) {
    struct Case {
        Size frame, design;
        float scale;
        Rect viewport;
    };
    // The scale is the smaller of the two frame-to-design ratios, and the rest becomes equal
    // margins. For 720x1280 on 640x1136 the ratios are 1.125 and about 1.127; 1136 * 1.125 = 1278
    // leaves 2 pixels, 1 below and 1 above. In the last row the height is the tighter side, so the
    // margins are left and right.
    const Case cases[] = {
        {{1536, 2048}, {768, 1024}, 2, {0, 0, 1536, 2048}},
        {{768, 1024}, {768, 1024}, 1, {0, 0, 768, 1024}},
        {{720, 1280}, {640, 1136}, 1.125f, {0, 1, 720, 1278}},
        {{480, 800}, {640, 1066}, 0.75f, {0, 0.25f, 480, 799.5f}},
        {{600, 960}, {640, 1024}, 0.9375f, {0, 0, 600, 960}},
        {{1200, 800}, {640, 1136}, 800.0f / 1136, {(1200 - 640 * 800.0f / 1136) / 2, 0, 640 * 800.0f / 1136, 800}},
    };
    for (const Case& c : cases) {
        director()->setFrameSize(c.frame);
        director()->setDesignResolutionSize(c.design.width, c.design.height, ResolutionPolicy::ShowAll);
        SCOPED_TRACE(std::to_string(c.frame.width) + "x" + std::to_string(c.frame.height));
        EXPECT_EQ(director()->getWinSize(), c.design);
        EXPECT_EQ(director()->getVisibleSize(), c.design);
        EXPECT_EQ(director()->getVisibleOrigin(), Vec2(0, 0));
        EXPECT_FLOAT_EQ(director()->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(director()->getScaleY(), c.scale);
        Rect v = director()->getViewportRect();
        EXPECT_NEAR(v.origin.x, c.viewport.origin.x, 1e-3);
        EXPECT_NEAR(v.origin.y, c.viewport.origin.y, 1e-3);
        EXPECT_NEAR(v.size.width, c.viewport.size.width, 1e-3);
        EXPECT_NEAR(v.size.height, c.viewport.size.height, 1e-3);
        // The frame's centre is the design area's centre.
        Vec2 centre = director()->convertFrameToDesign(Vec2(c.frame.width / 2, c.frame.height / 2));
        EXPECT_NEAR(centre.x, c.design.width / 2, 1e-3);
        EXPECT_NEAR(centre.y, c.design.height / 2, 1e-3);
        // Scenes made now fill the design area.
        EXPECT_EQ(Scene::create()->getContentSize(), c.design);
    }
}

TEST_F(DirectorTest, OtherPoliciesCropStretchOrAdaptTheDesignArea) {
    director()->setFrameSize(Size(720, 1280));
    const float sy = 1280.0f / 1136;
    struct Case {
        ResolutionPolicy policy;
        Size win, visible;
        Vec2 origin;
        float scaleX, scaleY;
    };
    // The frame's ratios are 1.125 across and sy, about 1.1268, upwards. NoBorder takes the
    // larger, so only 720 / sy = 639 of 640 units are visible and 0.5 is cut off each side.
    // ExactFit scales each axis by its own ratio. The Fixed policies keep one design side and
    // recompute the other, as in 1280 / 1.125 = 1137.8 for the height.
    const Case cases[] = {
        {ResolutionPolicy::NoBorder, {640, 1136}, {720 / sy, 1136}, {(640 - 720 / sy) / 2, 0}, sy, sy},
        {ResolutionPolicy::ExactFit, {640, 1136}, {640, 1136}, {0, 0}, 1.125f, sy},
        {ResolutionPolicy::FixedWidth, {640, 1280 / 1.125f}, {640, 1280 / 1.125f}, {0, 0}, 1.125f, 1.125f},
        {ResolutionPolicy::FixedHeight, {720 / sy, 1136}, {720 / sy, 1136}, {0, 0}, sy, sy},
    };
    for (const Case& c : cases) {
        director()->setDesignResolutionSize(640, 1136, c.policy);
        SCOPED_TRACE(static_cast<int>(c.policy));
        EXPECT_NEAR(director()->getWinSize().width, c.win.width, 1e-3);
        EXPECT_NEAR(director()->getWinSize().height, c.win.height, 1e-3);
        EXPECT_NEAR(director()->getVisibleSize().width, c.visible.width, 1e-3);
        EXPECT_NEAR(director()->getVisibleSize().height, c.visible.height, 1e-3);
        EXPECT_NEAR(director()->getVisibleOrigin().x, c.origin.x, 1e-3);
        EXPECT_NEAR(director()->getVisibleOrigin().y, c.origin.y, 1e-3);
        EXPECT_FLOAT_EQ(director()->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(director()->getScaleY(), c.scaleY);
    }
}

TEST_F(DirectorTest, ResetForgetsScenesWorkAndSettings) {
    // Moves the settings away from the values expected after the reset, so that the checks below
    // can tell a reset from no change.
    director()->setFrameSize(Size(100, 100));
    director()->setDesignResolutionSize(50, 50, ResolutionPolicy::ExactFit);
    director()->setAnimationInterval(1.0 / 30);
    director()->setTimeJump(true);
    director()->pause();
    director()->stopAnimation();
    runScene();
    int handed = 0;
    director()->getScheduler()->performFunctionInMainThread([&] { ++handed; });
    director()->reset();
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_FALSE(director()->isPaused());
    EXPECT_TRUE(director()->isAnimationRunning());
    EXPECT_FALSE(director()->isTimeJump());
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
    // With the design size forgotten, the window size falls back to the frame size.
    EXPECT_EQ(director()->getWinSize(), director()->getFrameSize());
    // Would run the queued function if the reset had kept it.
    director()->step(kFrame);
    EXPECT_EQ(handed, 0);
}
