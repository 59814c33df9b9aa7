/*
 * Steps the engine one frame at a time and checks what actions do to their nodes: on which frame
 * each part fires, in what order, where values land, and which actions still count as running. The
 * ActionTest cases share a fixture that runs a scene with one child node and advance it through
 * the director, so expected results follow from counting frames of 1/60 s. The last two tests do
 * without the fixture. One compares block addresses to see which thread and size a freed action's
 * memory goes back to; the other drives an ActionManager of its own and records the order in which
 * targets and actions are freed.
 */
#include "EngineFixture.h"
#include "action/Actions.h"
#include "scene/Node.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace eng;

namespace {

// Supplies every case with a running scene and one node in it. The scene is a plain pointer that
// the fixture does not own, while the node is held by a RefPtr and so outlives its removal from
// the scene. Tests that count the scene's children expect 1 at the end because this node stays.
class ActionTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_scene = runScene();
        m_node = Node::create();
        m_scene->addChild(m_node);
    }
    // The node is let go before the base class tears down. Left to the member's own destructor,
    // the reference would last until after EngineFixture::TearDown, when the fixture object itself
    // is destroyed.
    void TearDown() override {
        m_node.reset();
        m_scene = nullptr;
        EngineFixture::TearDown();
    }
    // Steps until fn() holds, up to `limit` frames; returns the frame it first held (or -1).
    template <typename F> int frameWhen(F fn, int limit = 600) {
        // Steps first and tests afterwards, so the smallest result is 1 and a condition that
        // already holds before the call still costs one frame. With the default limit, -1 means
        // 600 frames passed without it.
        for (int frame = 1; frame <= limit; ++frame) {
            director()->step(kFrame);
            if (fn()) return frame;
        }
        return -1;
    }

    Scene* m_scene = nullptr;
    RefPtr<Node> m_node;
};

// A game-style derived action: records the progress values it is given.
class Recorder : public ActionInterval {
public:
    // Returns an autoreleased action, so the caller must hand it to a node or hold it before the
    // pool lets it go. The vector is only borrowed and must outlive the action's last update.
    static Recorder* create(float duration, std::vector<float>* seen) {
        auto* r = new Recorder();
        r->initWithDuration(duration);
        r->m_seen = seen;
        r->autorelease();
        return r;
    }
    void update(float t) override { m_seen->push_back(t); }

private:
    std::vector<float>* m_seen = nullptr;
};

} // namespace

TEST_F(ActionTest, CallbackAfterAnIntervalFiresOnTheFrameItsTimeIsUp) {
    // Started in frame 0; frame k has advanced k/60 s.
    const struct { float duration; int frame; } cases[] = {
        {0.15f, 9}, {0.1f, 6}, {0.5f, 30}, {1.0f, 60}, {1.0f / 60, 1}, {0.0f, 1}, {0.151f, 10}};
    for (const auto& c : cases) {
        // The call-back writes to this local through a reference, so the sequence has to be over
        // before the round ends. The final count of 0 checks that, and shows that the sequence
        // leaves the manager on the same frame as its last part.
        bool fired = false;
        m_node->setPosition(0, 0);
        m_node->runAction(Sequence::create({MoveTo::create(c.duration, Vec2(30, 60)), CallFunc::create([&] { fired = true; })}));
        int frame = frameWhen([&] { return fired; });
        EXPECT_EQ(frame, c.frame) << "duration " << c.duration;
        EXPECT_EQ(m_node->getPosition(), Vec2(30, 60));
        EXPECT_EQ(m_node->getNumberOfRunningActions(), 0u);
    }
}

// An action must not get a share of the frame that started it. The move by 10 lasts two frames, 5
// each: it starts during step 1, so the positions after the three steps are 0, 5 and 10. If it
// were advanced in its starting frame, the list would begin with 5.
TEST_F(ActionTest, ActionStartedDuringAFrameIsFirstSteppedInTheNextOne) {
    struct Starter : Node {
        void update(float) override {
            if (!started) runAction(MoveBy::create(2 * (1.0f / 60), Vec2(10, 0)));
            started = true;
        }
        bool started = false;
    };
    auto* starter = new Starter();
    starter->autorelease();
    m_scene->addChild(starter);
    starter->scheduleUpdate();
    std::vector<float> xs;
    for (int i = 0; i < 3; ++i) {
        director()->step(kFrame);
        xs.push_back(starter->getPositionX());
    }
    EXPECT_FLOAT_EQ(xs[0], 0);
    EXPECT_FLOAT_EQ(xs[1], 5);
    EXPECT_FLOAT_EQ(xs[2], 10);

    // A call-back that starts an action: the new one first moves on the next frame.
    m_node->setPosition(0, 0);
    // The outer call-back fires in the first step and starts a move one frame long. That move
    // would already be complete at y = 7 if it were stepped at once, so y = 0 after the first step
    // proves the delay.
    m_node->runAction(CallFunc::create([&] { m_node->runAction(MoveBy::create(1.0f / 60, Vec2(0, 7))); }));
    director()->step(kFrame);
    EXPECT_EQ(m_node->getPositionY(), 0);
    director()->step(kFrame);
    EXPECT_EQ(m_node->getPositionY(), 7);
}

// Instant parts take no frame of their own. Part a fires on the first step; 0.1 s is 6 frames, so
// b fires at 6, and c follows 0.05 s or 3 frames later at 9. The spawn lasts as long as its
// longest part, 0.2 s or 12 frames, so it ends at 18. From there d, the zero delay, e and the
// nested f and g all run within that one frame.
TEST_F(ActionTest, NestedSequencesAndSpawnsFireInstantPartsInOrderOnTheirFrames) {
    std::vector<std::string> log;
    auto mark = [&](const char* name) {
        return CallFunc::create([&log, name, this] {
            log.push_back(std::string(name) + "@" + std::to_string(director()->getTotalFrames()));
        });
    };
    m_node->runAction(Sequence::create({
        mark("a"),
        DelayTime::create(0.1f),
        Spawn::create({mark("b"), Sequence::create({DelayTime::create(0.05f), mark("c")}), MoveBy::create(0.2f, Vec2(1, 1))}),
        mark("d"),
        DelayTime::create(0),
        mark("e"),
        Sequence::create({Sequence::create({mark("f")}), mark("g")}),
    }));
    frames(40);
    EXPECT_EQ(log, (std::vector<std::string>{"a@1", "b@6", "c@9", "d@18", "e@18", "f@18", "g@18"}));
}

// The end is compared with EXPECT_EQ, so the last step has to land on the end point itself and not
// on a rounded value of the curve. The 0.37 s move needs 23 frames and is over within the 30
// stepped here.
TEST_F(ActionTest, BezierMovesEndExactlyAtTheirEndPoints) {
    m_node->setPosition(13.3f, -7.7f);
    BezierConfig to{Vec2(101.37f, 203.11f), Vec2(-50.2f, 400.9f), Vec2(333.3f, 0.1f)};
    m_node->runAction(BezierTo::create(0.37f, to));
    frames(30);
    EXPECT_EQ(m_node->getPosition(), to.endPosition);

    BezierConfig by{Vec2(10, 20), Vec2(0, 40), Vec2(10, 40)};
    // The configuration lists the end point first and then the two control points, all relative to
    // the start for BezierBy. At t = 0.5 the control points weigh 0.375 each and the end 0.125,
    // which gives x = 3.75 + 1.25 = 5 and y = 15 + 15 + 2.5 = 32.5 from where the first curve
    // ended.
    m_node->runAction(BezierBy::create(1.0f, by));
    frames(30);
    // Half way: the cubic at t = 0.5 relative to the start.
    float x = 0.375f * 0 + 0.375f * 10 + 0.125f * 10, y = 0.375f * 40 + 0.375f * 40 + 0.125f * 20;
    EXPECT_NEAR(m_node->getPositionX(), to.endPosition.x + x, 1e-3);
    EXPECT_NEAR(m_node->getPositionY(), to.endPosition.y + y, 1e-3);
    frames(30);
    EXPECT_EQ(m_node->getPosition(), to.endPosition + by.endPosition);
}

// The four actions run side by side for 0.2 s, 12 frames, and are looked at after 6. Opacity is
// then half way from 10 to 200, at 105. Rotation from 350 to 20 passes through 360 and is not
// wrapped, so it ends at 380, and the relative rotation that follows starts from there: 380 - 400
// = -20.
TEST_F(ActionTest, PropertyActionsReachTheirTargets) {
    m_node->setScale(2);
    m_node->setRotation(350);
    m_node->setOpacity(10);
    m_node->setVisible(false);
    m_node->runAction(Spawn::create({ScaleTo::create(0.2f, 0.5f, 3), RotateTo::create(0.2f, 20), FadeTo::create(0.2f, 200),
                                     Show::create()}));
    frames(6);
    EXPECT_TRUE(m_node->isVisible());
    EXPECT_NEAR(m_node->getScaleX(), 1.25f, 1e-4); // half way from 2 to 0.5
    EXPECT_NEAR(m_node->getRotation(), 365, 1e-3); // the short way: +30 over the whole action
    EXPECT_EQ(m_node->getOpacity(), 105);
    frames(6);
    EXPECT_EQ(m_node->getScaleX(), 0.5f);
    EXPECT_EQ(m_node->getScaleY(), 3.0f);
    EXPECT_NEAR(m_node->getRotation(), 380, 1e-3);
    EXPECT_EQ(m_node->getOpacity(), 200);

    // Three parts of 6 frames each fill the 18 frames, and the instant Hide falls on the last of
    // them. ScaleBy multiplies both axes by 2, from 0.5 and 3 to 1 and 6.
    m_node->runAction(Sequence::create({ScaleBy::create(0.1f, 2), RotateBy::create(0.1f, -400), FadeOut::create(0.1f), Hide::create()}));
    frames(18);
    EXPECT_EQ(m_node->getScaleX(), 1.0f);
    EXPECT_EQ(m_node->getScaleY(), 6.0f);
    EXPECT_NEAR(m_node->getRotation(), -20, 1e-3);
    EXPECT_EQ(m_node->getOpacity(), 0);
    EXPECT_FALSE(m_node->isVisible());
    m_node->runAction(FadeIn::create(0.05f));
    frames(3);
    EXPECT_EQ(m_node->getOpacity(), 255);
}

// The easing may carry the node past its target on the way, so the highest x is tracked on every
// frame; only the final frame has to be exactly 100.
TEST_F(ActionTest, BackOutEasingOvershootsAndSettlesOnTheEnd) {
    m_node->setPosition(0, 0);
    m_node->runAction(EaseBackOut::create(MoveTo::create(1, Vec2(100, 0))));
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        director()->step(kFrame);
        highest = std::max(highest, m_node->getPositionX());
    }
    EXPECT_GT(highest, 105.0f);
    EXPECT_EQ(m_node->getPositionX(), 100.0f);

    // With a rate of 2, EaseIn squares the progress: half way gives 0.25, so y is 25. EaseOut
    // takes the square root: 15 of 60 frames give 0.5, so y is 50 beyond the 100 where the first
    // move ended, which is 150.
    m_node->runAction(EaseIn::create(MoveBy::create(1, Vec2(0, 100)), 2));
    frames(30);
    EXPECT_NEAR(m_node->getPositionY(), 25, 1e-3);
    frames(30);
    m_node->runAction(EaseOut::create(MoveBy::create(1, Vec2(0, 100)), 2));
    frames(15);
    EXPECT_NEAR(m_node->getPositionY(), 150, 1e-3);
}

// 0.05 s is 3 frames, so the action sees 1/3, 2/3 and 1. It gets no call with 0 at the start, and
// the two extra frames show that none follows the end. The last value is compared exactly because
// derived actions may rely on reaching 1.
TEST_F(ActionTest, DerivedIntervalSeesProgressFromTheFirstFrameToExactlyOne) {
    std::vector<float> seen;
    m_node->runAction(Recorder::create(0.05f, &seen));
    frames(5);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 1.0f / 3, 1e-5);
    EXPECT_NEAR(seen[1], 2.0f / 3, 1e-5);
    EXPECT_EQ(seen[2], 1.0f);
}

// A round of the counted repeat takes 3 frames, so rounds complete on frames 3, 6 and 9: two are
// done after 8 frames and the third after one more. The endless one takes 6 frames a round and
// must reach exactly 10 at frame 60, which fails if rounding at the round borders adds up to a
// lost frame.
TEST_F(ActionTest, RepeatsRunTheirRoundsAndRepeatForeverKeepsGoing) {
    int rounds = 0, forever = 0;
    m_node->runAction(Repeat::create(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { ++rounds; })}), 3));
    Action* endless = m_node->runAction(
        RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++forever; })})));
    endless->setTag(5);
    frames(8);
    EXPECT_EQ(rounds, 2);
    frames(1);
    EXPECT_EQ(rounds, 3);
    frames(51);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(forever, 10);
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(m_node->getActionByTag(5), endless);
    m_node->stopActionByTag(5);
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0u);
    frames(12);
    EXPECT_EQ(forever, 10);
}

// The call-back removes the node whose sequence is executing at that moment, so the manager has to
// cope with losing the entry it is in the middle of. Neither the rest of that sequence nor the
// second one, due at frame 12, may fire in the 20 frames.
TEST_F(ActionTest, CallbackRemovingItsOwnTargetStopsTheRestSafely) {
    int after = 0;
    {
        Node* doomed = Node::create();
        m_scene->addChild(doomed);
        doomed->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([doomed] { doomed->removeFromParent(); }),
                                            CallFunc::create([&] { ++after; })}));
        doomed->runAction(Sequence::create({DelayTime::create(0.2f), CallFunc::create([&] { ++after; })}));
    }
    frames(20);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(m_scene->getChildrenCount(), 1u);
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);

    // RemoveSelf inside a sequence, and a call-back removing a sibling that runs actions.
    Node* sibling = Node::create();
    m_scene->addChild(sibling);
    // The sibling's move starts before the sequence that removes the sibling, so an earlier entry
    // disappears while the manager is still working through the same frame. RemoveSelf then takes
    // the calling node away too, and the part after it must not run.
    sibling->runAction(MoveBy::create(1, Vec2(1, 1)));
    Node* self = Node::create();
    m_scene->addChild(self);
    self->runAction(Sequence::create({CallFunc::create([sibling] { sibling->removeFromParent(); }), RemoveSelf::create(),
                                      CallFunc::create([&] { ++after; })}));
    frames(2);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(m_scene->getChildrenCount(), 1u);
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
}

// Without cleanup the node leaves its parent but keeps its actions, so the next part fires in the
// same frame. The RefPtr keeps the node alive once the parent has dropped it.
TEST_F(ActionTest, RemoveSelfWithoutCleanupLetsTheSequenceGoOn) {
    int after = 0;
    RefPtr<Node> keeper = Node::create();
    m_scene->addChild(keeper);
    keeper->runAction(Sequence::create({RemoveSelf::create(false), CallFunc::create([&] { ++after; })}));
    frames(1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(keeper->getParent(), nullptr);
}

// Three of the move's six frames bring x to 30, and the ten paused frames add nothing. The scale
// action, started during the pause and 3 frames long, ends together with the second half of the
// move after resuming.
TEST_F(ActionTest, PausedTargetsHoldTheirActionsUntilResumed) {
    m_node->setPosition(0, 0);
    m_node->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    frames(3);
    m_node->pauseSchedulerAndActions();
    frames(10);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 30);
    // Actions started while paused wait too.
    m_node->runAction(ScaleTo::create(0.05f, 4));
    frames(3);
    EXPECT_EQ(m_node->getScale(), 1);
    m_node->resumeSchedulerAndActions();
    frames(3);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 60);
    EXPECT_EQ(m_node->getScale(), 4);
}

// Original and clone each carry the call-back, which counts into the same variable, hence 2 calls.
// Each moves only its own target.
TEST_F(ActionTest, ClonesRunIndependentlyOnOtherTargets) {
    int calls = 0;
    RefPtr<Sequence> original = Sequence::create({MoveBy::create(0.05f, Vec2(5, 0)), CallFunc::create([&] { ++calls; })});
    Node* other = Node::create();
    m_scene->addChild(other);
    m_node->setPosition(0, 0);
    m_node->runAction(original);
    other->runAction(original->clone());
    frames(3);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(m_node->getPositionX(), 5);
    EXPECT_EQ(other->getPositionX(), 5);
}

TEST_F(ActionTest, RunningTheSameActionTwiceIsRefused) {
    testsupport::LogCapture log;
    Action* move = MoveBy::create(1, Vec2(1, 0));
    m_node->runAction(move);
    m_node->runAction(move);
    EXPECT_TRUE(log.contains("already running"));
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 1u);
}

// The RefPtr keeps the action alive between runs. The second run is stopped before any frame
// passes and moves nothing, so x is 2 from the first run plus 2 from the third, 4 in all.
TEST_F(ActionTest, ActionThatRanOutOrWasRemovedCanRunAgain) {
    testsupport::LogCapture log;
    RefPtr<Action> move = MoveBy::create(0.05f, Vec2(2, 0));
    m_node->runAction(move);
    frames(4);
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0u);
    m_node->runAction(move);
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 1u);
    m_node->stopAllActions();
    m_node->runAction(move);
    frames(4);
    EXPECT_FALSE(log.contains("already running"));
    EXPECT_EQ(m_node->getPositionX(), 4);
}

TEST_F(ActionTest, GroupsOfAnyLengthRunEveryPartInOrder) {
    // Lengths on both sides of the parts a group keeps in itself (and of the 64 parts a spawn
    // marks finished in one word); a clone runs alongside.
    for (int parts : {1, 3, 4, 5, 6, 11, 70}) {
        for (bool spawn : {false, true}) {
            SCOPED_TRACE(std::to_string(parts) + (spawn ? " parts together" : " parts in a row"));
            Node* copyTarget = Node::create();
            m_scene->addChild(copyTarget);
            std::vector<int> fired, firedByCopy;
            std::vector<FiniteTimeAction*> list;
            for (int i = 0; i < parts; ++i) {
                // Odd parts wait 0.05 s per index first, even ones fire at once.
                FiniteTimeAction* call =
                    CallFuncN::create([&, i](Node* n) { (n == copyTarget ? firedByCopy : fired).push_back(i); });
                list.push_back(i % 2 ? Sequence::create({DelayTime::create(0.05f * i), call}) : call);
            }
            RefPtr<ActionInterval> group = spawn ? static_cast<ActionInterval*>(Spawn::create(list))
                                                 : static_cast<ActionInterval*>(Sequence::create(list));
            double expected = 0; // a sequence adds its parts' lengths up in double
            // A spawn lasts as long as its last odd part, a sequence as long as all of them
            // together. With 6 parts the waits are 0.05, 0.15 and 0.25 s: 0.25 s for the spawn,
            // 0.45 s for the sequence.
            for (int i = 1; i < parts; i += 2) expected = spawn ? 0.05f * i : expected + 0.05f * i;
            EXPECT_FLOAT_EQ(group->getDuration(), static_cast<float>(expected)); // kept as a float

            m_node->runAction(group);
            copyTarget->runAction(group->clone());
            // Short groups get 90 frames; longer ones get their own length plus 2 to cover the
            // cut-off fraction. The 70-part sequence waits 0.05 s times 1225, the sum of the odd
            // indices up to 69, which is 61.25 s or 3675 frames.
            frames(std::max(90, static_cast<int>(expected * 60) + 2));
            std::vector<int> order;
            for (int i = 0; i < parts; ++i) order.push_back(i);
            if (spawn) {
                // The instant parts on the first step, then the waiting ones as they end.
                order.clear();
                for (int i = 0; i < parts; i += 2) order.push_back(i);
                for (int i = 1; i < parts; i += 2) order.push_back(i);
            }
            EXPECT_EQ(fired, order);
            EXPECT_EQ(firedByCopy, order);
            EXPECT_EQ(m_node->getNumberOfRunningActions(), 0u);
            copyTarget->removeFromParent();
        }
    }
}

// The count kept for each node must agree with the manager's total whichever way an action ends:
// running out, being stopped by tag or by pointer, being removed with its node, or being stopped
// with all the others. The RefPtrs keep ended actions valid for the later comparisons and for
// running one again.
TEST_F(ActionTest, EachNodeCountsItsOwnRunningActionsThroughEveryWayTheyEnd) {
    ActionManager* manager = director()->getActionManager();
    // Held here: the frames let go of what the manager drops.
    RefPtr<Node> other = Node::create();
    m_scene->addChild(other);
    unsigned seenInside = 0, managerInside = 0;
    RefPtr<Action> shortMove = m_node->runAction(MoveBy::create(0.05f, Vec2(1, 0)));
    shortMove->setTag(3);
    RefPtr<Action> firstTagged = m_node->runAction(DelayTime::create(1));
    RefPtr<Action> secondTagged = m_node->runAction(DelayTime::create(1));
    firstTagged->setTag(7);
    secondTagged->setTag(7);
    RefPtr<Action> otherTagged = other->runAction(DelayTime::create(1));
    otherTagged->setTag(7);
    m_node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                            seenInside = other->getNumberOfRunningActions();
                                            managerInside = manager->getNumberOfRunningActions();
                                            other->removeFromParent(); // with cleanup: its actions stop
                                        })}));
    other->runAction(MoveBy::create(2, Vec2(0, 1)));
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 4u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 6u);
    EXPECT_EQ(m_node->getActionByTag(7), firstTagged.get()); // the first started, and only its own
    EXPECT_EQ(other->getActionByTag(7), otherTagged.get());

    frames(3); // the short move has run out
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(manager->getActionByTag(7, m_node), firstTagged.get());
    EXPECT_EQ(m_node->getActionByTag(shortMove->getTag()), nullptr); // ran out: no longer found
    m_node->stopActionByTag(7); // the first of the two
    EXPECT_EQ(m_node->getActionByTag(7), secondTagged.get());
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(other->getActionByTag(7), otherTagged.get());

    // The sequence's 0.1 s is up on frame 6. Inside its call-back the manager still counts 4: the
    // second tagged delay and the calling sequence on one node, the tagged delay and the move on
    // `other`. Afterwards only the tagged delay is left, since the sequence has ended and the
    // removal stopped the other two.
    frames(3); // the call-back removes `other`
    EXPECT_EQ(seenInside, 2u);
    EXPECT_EQ(managerInside, 4u); // the calling sequence still runs
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getActionByTag(7), nullptr);
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 1u);

    m_node->stopAction(secondTagged.get());
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
    m_node->runAction(secondTagged); // counted again when it runs again
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 1u);
    m_node->stopAllActions();
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0u);
}

namespace {

// Intervals of two sizes, made without the autorelease pool (which belongs to the main
// thread), so that they can be made and dropped on any thread.
template <size_t Padding> class Sized : public ActionInterval {
public:
    // The caller owns the one reference and must release it on the same thread if the block is to
    // return to that thread's cache.
    static Sized* make() {
        auto* s = new Sized();
        s->initWithDuration(1);
        return s;
    }

private:
    // Only makes the object bigger, so that the two instances fall into different block sizes; the
    // static_assert in the test checks that they do.
    char m_padding[Padding] = {};
};
using Small = Sized<8>;
using Large = Sized<136>;

} // namespace

TEST(ActionMemory, AFreedBlockGoesToTheNextActionOfItsSizeMadeOnItsThread) {
    if (!actionblocks::kRecycle) GTEST_SKIP() << "every block goes back to the allocator in this build";
    static_assert(actionblocks::sizeClass(sizeof(Small)) != actionblocks::sizeClass(sizeof(Large)), "two sizes");
    Small* first = Small::make();
    void* block = first;
    first->release();
    Large* other = Large::make(); // another size keeps to blocks of its own
    EXPECT_NE(static_cast<void*>(other), block);
    Small* second = Small::make();
    EXPECT_EQ(static_cast<void*>(second), block);

    // Another thread has blocks of its own: the one it drops is not handed to this thread,
    // and what it kept goes back to the allocator when it ends.
    second->release(); // this thread's cache keeps its block again
    void* threadBlock = nullptr;
    void* threadAgain = nullptr;
    std::thread([&] {
        Small* s = Small::make();
        threadBlock = s;
        s->release();
        Small* t = Small::make();
        threadAgain = t;
        t->release();
    }).join();
    EXPECT_NE(threadBlock, block);
    EXPECT_EQ(threadAgain, threadBlock);
    Small* third = Small::make();
    EXPECT_EQ(static_cast<void*>(third), block);
    third->release();
    other->release();
}

namespace {

// A node and an action that write their names into a list when they are freed; the action may
// also stop another action of its manager from its destructor.
class NamedNode : public Node {
public:
    static NamedNode* make(std::string name, std::vector<std::string>* freed) {
        auto* n = new NamedNode();
        n->m_name = std::move(name);
        n->m_freed = freed;
        return n;
    }
    ~NamedNode() override { m_freed->push_back(m_name); }

private:
    std::string m_name;
    std::vector<std::string>* m_freed = nullptr;
};

class NamedWait : public ActionInterval {
public:
    static NamedWait* make(float duration, std::string name, std::vector<std::string>* freed) {
        auto* w = new NamedWait();
        w->initWithDuration(duration);
        w->m_name = std::move(name);
        w->m_freed = freed;
        return w;
    }
    // The name is written before the other action is stopped, so whatever that stop frees appears
    // after this one in the list.
    ~NamedWait() override {
        m_freed->push_back(m_name);
        if (m_stopOnFree) m_manager->removeAction(m_stopOnFree);
    }
    // Both pointers are borrowed: the manager and the other action must still exist when this
    // action is destroyed.
    void stopOnFree(ActionManager* manager, Action* other) {
        m_manager = manager;
        m_stopOnFree = other;
    }

private:
    std::string m_name;
    std::vector<std::string>* m_freed = nullptr;
    ActionManager* m_manager = nullptr;
    Action* m_stopOnFree = nullptr;
};

} // namespace

TEST(ActionManagerDrop, DroppedEntriesFreeTheirTargetThenTheirActionInStartingOrderEvenWhenAFreeStopsAnother) {
    for (bool timeJump : {false, true}) {
        SCOPED_TRACE(timeJump ? "time jump" : "frame steps");
        std::vector<std::string> freed;
        {
            // The inner scope ends the manager before the last check, so entries it might still
            // hold or free again would show up in the count.
            ActionManager manager;
            manager.setTimeJump(timeJump);
            // The manager holds the only references: what it drops is freed at once.
            NamedNode* a = NamedNode::make("node a", &freed);
            NamedNode* b = NamedNode::make("node b", &freed);
            NamedNode* c = NamedNode::make("node c", &freed);
            NamedWait* x = NamedWait::make(0.1f, "wait x", &freed);
            NamedWait* y = NamedWait::make(5, "wait y", &freed);
            NamedWait* z = NamedWait::make(0.1f, "wait z", &freed);
            x->stopOnFree(&manager, y); // freed while the manager lets go of x and z
            manager.addAction(x, a, false);
            manager.addAction(z, b, false);
            manager.addAction(y, c, true); // paused: it stays through a jump too
            // Gives up the references from make(), leaving the manager as sole owner. The raw
            // pointers must not be used once an update may have dropped their entries.
            for (Ref* r : std::initializer_list<Ref*>{a, b, c, x, y, z}) r->release();
            EXPECT_TRUE(freed.empty());

            manager.beginFrame();
            manager.update(0.2f); // x and z end together; y waits
            // Dropping x frees node a and then wait x, whose destructor stops y in the middle of
            // the drop. That frees node c and wait y at once, before the manager goes on to node b
            // and wait z.
            EXPECT_EQ(freed, (std::vector<std::string>{"node a", "wait x", "node c", "wait y", "node b",
                                                       "wait z"}));
            EXPECT_EQ(manager.getNumberOfRunningActions(), 0u);
        }
        EXPECT_EQ(freed.size(), 6u); // nothing freed twice by the manager's own end
    }
}
