/*
 * Tests the time jump, in which one action update plays finite actions to their end, in rounds at
 * the virtual times of their events. The first test runs one scenario in real time and again as a
 * jump, and compares order, end positions and call-back times. The others cover what call-backs
 * and updates do around a jump: starting, stopping, pausing or removing things, next to endless
 * actions that keep to the frame time. In all of them actions only take effect in a later step of
 * the director, after which the virtual clock can be read from the action manager.
 */
#include "EngineFixture.h"
#include "action/Actions.h"
#include "scene/Node.h"

#include <string>
#include <vector>

using namespace eng;

namespace {

class TimeJumpTest : public testsupport::EngineFixture {
protected:
    // Nodes of different lengths of nested sequences, spawns and repeats, all started in the
    // same frame, with call-backs that start further actions. Returns the nodes to compare.
    std::vector<Node*> buildScenario(Scene* scene, std::vector<std::string>* events) {
        // Name and time are pushed together, so m_times[i] belongs to the i-th event. The
        // hand-written call-backs for A4 and E1 push both for the same reason.
        auto mark = [events, this](const std::string& name) {
            return CallFunc::create([events, name, this] {
                events->push_back(name);
                m_times.push_back(clock());
            });
        };
        Node* a = Node::create();
        Node* b = Node::create();
        Node* c = Node::create();
        Node* d = Node::create();
        Node* e = Node::create();
        for (Node* n : {a, b, c, d, e}) scene->addChild(n);
        // Due times: A1 at 0.3 s and A2 at 0.4 s. The spawn lasts as long as its longer branch,
        // 0.25 s, so A3 comes at 0.55 s and A4 at 0.75 s.
        a->runAction(Sequence::create({
            MoveTo::create(0.3f, Vec2(30, 0)), mark("A1"),
            Spawn::create({Sequence::create({DelayTime::create(0.1f), mark("A2")}), MoveBy::create(0.25f, Vec2(0, 25))}),
            mark("A3"),
            Sequence::create({DelayTime::create(0.2f), CallFunc::create([this, events, c, mark] {
                                  events->push_back("A4");
                                  m_times.push_back(clock());
                                  // Started from inside a call-back at 0.75 s, so C1 is due at
                                  // 0.85 s. A jump must count the new action from the virtual time
                                  // of that event, not from the start of the frame.
                                  c->runAction(Sequence::create({DelayTime::create(0.1f), mark("C1")}));
                              })}),
        }));
        // B1 and B2 are both due at 0.2 s and must keep this order. B3 follows at 0.65 s, and B4
        // at 0.95 s is the last event of the scenario.
        b->runAction(Sequence::create({
            DelayTime::create(0.2f), mark("B1"),
            Spawn::create({mark("B2"), Sequence::create({DelayTime::create(0.45f), mark("B3")})}),
            DelayTime::create(0.3f), mark("B4"),
        }));
        // Fires at 0.17, 0.34, 0.51 and 0.68 s, between the events of the other nodes.
        d->runAction(Repeat::create(Sequence::create({DelayTime::create(0.17f), mark("D")}), 4));
        e->runAction(Sequence::create({
            BezierTo::create(0.42f, BezierConfig{Vec2(100, 50), Vec2(0, 80), Vec2(60, 90)}),
            CallFuncN::create([this, events, mark](Node* self) {
                events->push_back("E1");
                m_times.push_back(clock());
                // Runs on the node whose sequence is just ending: E1 is due at 0.42 s, E2 at 0.62
                // s.
                self->runAction(Sequence::create({MoveBy::create(0.2f, Vec2(-7, 3)), mark("E2")}));
            }),
        }));
        return {a, b, c, d, e};
    }
    // When a call-back fires: real time, or the virtual clock while time jumps.
    double clock() {
        return director()->isTimeJump() ? director()->getActionManager()->getJumpedTime() : director()->getTotalTime();
    }
    // Runs parallel to the event log of the current run and has to be emptied before another run.
    std::vector<double> m_times;
};

// The events sorted by due time: D 0.17, B1 and B2 0.2, A1 0.3, D 0.34, A2 0.4, E1 0.42, D 0.51,
// A3 0.55, E2 0.62, B3 0.65, D 0.68, A4 0.75, C1 0.85, B4 0.95.
const std::vector<std::string> kRealOrder = {"D", "B1", "B2", "A1", "D", "A2", "E1", "D", "A3", "E2", "B3", "D", "A4", "C1", "B4"};

} // namespace

TEST_F(TimeJumpTest, OneUpdateRunsEverythingOutInTheOrderOfRealTime) {
    std::vector<std::string> real, jumped;
    std::vector<Vec2> realEnd, jumpedEnd;

    Scene* scene = runScene();
    std::vector<Node*> nodes = buildScenario(scene, &real);
    int steps = 0;
    // The limit of 600 steps ends the loop should an action never finish. The scenario needs 0.95
    // x 60 = 57.
    while (director()->getActionManager()->getNumberOfRunningActions() > 0 && steps < 600) {
        director()->step(kFrame);
        ++steps;
    }
    EXPECT_EQ(steps, 57); // B4 at 0.95 s
    for (Node* n : nodes) realEnd.push_back(n->getPosition());
    EXPECT_EQ(real, kRealOrder);
    std::vector<double> realTimes;
    // Keeps the real times and leaves m_times empty, so that the jumped run fills it from index 0
    // and the two can be compared by index.
    realTimes.swap(m_times);

    director()->reset();
    scene = runScene();
    nodes = buildScenario(scene, &jumped);
    // Switched on only after the actions were started, which must work as well as switching it on
    // first.
    director()->setTimeJump(true);
    EXPECT_TRUE(jumped.empty()); // nothing happens inside the calls that start the actions
    EXPECT_EQ(nodes[0]->getPosition(), Vec2(0, 0));
    director()->step(kFrame);
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
    for (Node* n : nodes) jumpedEnd.push_back(n->getPosition());
    EXPECT_EQ(jumped, real);
    EXPECT_EQ(jumpedEnd, realEnd);
    EXPECT_NEAR(director()->getActionManager()->getJumpedTime(), 0.95, 1e-5);
    // Each call-back saw the virtual time of its event: real stepping fires it on the first
    // frame at or after that time.
    ASSERT_EQ(m_times.size(), realTimes.size());
    for (size_t i = 0; i < m_times.size(); ++i) {
        // The first D is due at 0.17 s, which lies between frames 10 and 11, so real stepping
        // fires it at 0.1833 s. The jump reports 0.17, earlier by 0.0133 s and thus by less than a
        // frame.
        EXPECT_LE(m_times[i], realTimes[i] + 1e-5) << jumped[i];
        EXPECT_GT(m_times[i], realTimes[i] - kFrame - 1e-5) << jumped[i];
    }
    EXPECT_NEAR(m_times.front(), 0.17, 1e-5);
    EXPECT_NEAR(m_times.back(), 0.95, 1e-5);
}

TEST_F(TimeJumpTest, ActionsStartedWhileJumpingWaitForTheNextActionUpdate) {
    director()->setTimeJump(true);
    Scene* scene = runScene();
    std::vector<std::string> events;
    Node* n = Node::create();
    scene->addChild(n);
    // Five seconds of movement, far more than the one frame stepped below, so only a jump can
    // finish it.
    n->runAction(Sequence::create({MoveTo::create(5, Vec2(9, 9)), CallFunc::create([&] { events.push_back("done"); })}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    director()->step(kFrame);
    EXPECT_EQ(events, std::vector<std::string>{"done"});
    EXPECT_EQ(n->getPosition(), Vec2(9, 9));
}

TEST_F(TimeJumpTest, TurnLoopStartingMovesFromItsUpdateSeesThemDoneOnTheNextFrame) {
    // Like a game layer: while nothing moves it starts the next move from its update.
    struct Mover : Node {
        void update(float) override {
            ++updates;
            // The call-back at the end of a move clears busy, so at most one move is under way and
            // no more than three are started.
            if (busy || moves == 3) return;
            busy = true;
            runAction(Sequence::create({MoveBy::create(0.15f, Vec2(10, 0)), CallFunc::create([this] {
                                            busy = false;
                                            ++moves;
                                        })}));
        }
        bool busy = false;
        int moves = 0, updates = 0;
    };
    director()->setTimeJump(true);
    Scene* scene = runScene();
    auto* mover = new Mover();
    mover->autorelease();
    scene->addChild(mover);
    mover->scheduleUpdate();
    // Each frame must start a move in the update and finish it in the action update that follows.
    // If actions came first, the third move would still be open after three frames. In real time a
    // single move of 0.15 s would take nine.
    frames(3);
    EXPECT_EQ(mover->moves, 3);
    EXPECT_FALSE(mover->busy);
    EXPECT_EQ(mover->getPositionX(), 30);
}

TEST_F(TimeJumpTest, EndlessActionsMoveByFrameTimeAndPausedOnesStay) {
    director()->setTimeJump(true);
    Scene* scene = runScene();
    int ticks = 0;
    Node* spinner = Node::create();
    Node* paused = Node::create();
    scene->addChild(spinner);
    scene->addChild(paused);
    // Has no end to jump to, so it advances by the frame time: 0.05 s is three frames, and the
    // first tick falls in the third.
    spinner->runAction(RepeatForever::create(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { ++ticks; })})));
    // Finite, so it jumps to its full 90 degrees in the first frame although it shares its node
    // with the endless action.
    spinner->runAction(RotateBy::create(10, 90));
    paused->runAction(MoveTo::create(1, Vec2(5, 5)));
    paused->pauseSchedulerAndActions();
    frames(1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(spinner->getRotation(), 90);
    EXPECT_EQ(paused->getPosition(), Vec2(0, 0));
    frames(1);
    EXPECT_EQ(ticks, 0);
    frames(1);
    EXPECT_EQ(ticks, 1); // after three frames of real time
    // The endless action and the paused move; the rotation is done and gone.
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 2u);
    paused->resumeSchedulerAndActions();
    // Once resumed, the move is finite like any other and is played out in a single frame.
    frames(1);
    EXPECT_EQ(paused->getPosition(), Vec2(5, 5));
}

TEST_F(TimeJumpTest, NodeRemovedByACallbackDuringTheJumpStopsItsOtherActions) {
    director()->setTimeJump(true);
    Scene* scene = runScene();
    std::vector<std::string> events;
    Node* victim = Node::create();
    Node* killer = Node::create();
    scene->addChild(victim);
    scene->addChild(killer);
    victim->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { events.push_back("late"); })}));
    killer->runAction(Sequence::create({DelayTime::create(0.2f), CallFunc::create([&, victim] {
                                            events.push_back("kill");
                                            // Happens at virtual time 0.2 s, within the same step
                                            // that would otherwise reach 0.5 s. The removal has to
                                            // cancel the event already due there, or "late" would
                                            // follow in the log.
                                            victim->removeFromParent();
                                        })}));
    frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"kill"});
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

namespace {

// An interval that counts the steps it is given.
class StepCounter : public ActionInterval {
public:
    // The counter is borrowed and must outlive the action, which writes to it on each step.
    static StepCounter* create(float duration, int* steps) {
        auto* c = new StepCounter();
        c->initWithDuration(duration);
        c->m_steps = steps;
        c->autorelease();
        return c;
    }
    // Progress is ignored: the number of calls tells how many rounds the jump needed, which
    // positions and events alone would not show.
    void update(float /*t*/) override { ++*m_steps; }

private:
    int* m_steps = nullptr;
};

} // namespace

TEST_F(TimeJumpTest, ACallbackThatStopsOrPausesAnActionSteppedBeforeItKeepsItsEventOutOfTheNextRound) {
    // The move is stepped first in the round at 0.1 s, leaving its end 0.05 s away; the call
    // that fires later in the same round takes it out of the jump, so the next round is the
    // counter's end at 0.3 s. The counter is stepped at 0 (the round that starts the
    // sequences' first parts), 0.1 and 0.3 s: three steps, not four.
    struct Case {
        const char* name;
        void (*takeOut)(Node*);
        // Only a pause keeps the action for later; stopping it or removing its node drops it for
        // good.
        bool endsAfterResume;
    };
    const Case cases[] = {
        {"pause", [](Node* n) { n->pauseSchedulerAndActions(); }, true},
        {"stop", [](Node* n) { n->stopAllActions(); }, false},
        {"remove with cleanup", [](Node* n) { n->removeFromParent(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director()->reset();
        director()->setTimeJump(true);
        Scene* scene = runScene();
        // Held here because one case takes the node out of the tree and its position is read
        // afterwards.
        RefPtr<Node> mover = Node::create();
        Node* caller = Node::create();
        Node* counted = Node::create();
        // mover comes before caller here and in the runAction calls below, so that it has been
        // stepped already when the call takes it out of the jump.
        for (Node* n : {mover.get(), caller, counted}) scene->addChild(n);
        int steps = 0;
        std::vector<double> calls;
        mover->runAction(MoveTo::create(0.15f, Vec2(15, 0)));
        caller->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&, c] {
                                                c.takeOut(mover.get());
                                                calls.push_back(director()->getActionManager()->getJumpedTime());
                                            })}));
        counted->runAction(Sequence::create({StepCounter::create(0.3f, &steps), CallFunc::create([&] {
                                                 calls.push_back(director()->getActionManager()->getJumpedTime());
                                             })}));
        frames(1);
        EXPECT_EQ(steps, 3);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_NEAR(calls[0], 0.1, 1e-6);
        EXPECT_NEAR(calls[1], 0.3, 1e-6);
        // Two thirds of the way: 15 x 0.1 / 0.15 = 10.
        EXPECT_NEAR(mover->getPositionX(), 10, 1e-3); // where the round at 0.1 s left it
        const unsigned left = c.endsAfterResume ? 1u : 0u;
        EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), left);
        if (c.endsAfterResume) {
            mover->resumeSchedulerAndActions();
            frames(1);
            EXPECT_EQ(mover->getPosition(), Vec2(15, 0));
            // The clock stood at 0.3 s after the first jump, and the 0.05 s left of the move are
            // added to it; it does not start again from 0 with the new frame.
            EXPECT_NEAR(director()->getActionManager()->getJumpedTime(), 0.35, 1e-6);
        }
    }
}

TEST_F(TimeJumpTest, PausingWhatIsPausedOrResumingWhatRunsDuringAJumpChangesNothing) {
    // A node leaving or joining the tree pauses or resumes its actions whatever their state.
    director()->setTimeJump(true);
    Scene* scene = runScene();
    Node* mover = Node::create();
    Node* held = Node::create();
    Node* caller = Node::create();
    for (Node* n : {mover, held, caller}) scene->addChild(n);
    std::vector<std::string> events;
    std::vector<double> times;
    auto mark = [&](const char* name) {
        // The name is copied because the parameter is gone when the call-back runs; the two lists
        // are the test's own.
        return CallFunc::create([&, name] {
            events.push_back(name);
            times.push_back(director()->getActionManager()->getJumpedTime());
        });
    };
    // Would end at 0.2 s, in the middle of the jump, if its pause were not respected.
    held->runAction(MoveTo::create(0.2f, Vec2(50, 0)));
    held->pauseSchedulerAndActions();
    mover->runAction(Sequence::create({MoveTo::create(0.3f, Vec2(30, 0)), mark("moved")}));
    caller->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                            // Both nodes are already in the state asked for. The
                                            // repeated calls must neither bring the held move into
                                            // the jump nor shift the end of the running one from
                                            // 0.3 s.
                                            held->pauseSchedulerAndActions();
                                            mover->resumeSchedulerAndActions();
                                            // Logs no time, so times holds two entries for three
                                            // events: "later" at 0.1 + 0.1 = 0.2 s and "moved" at
                                            // 0.3 s.
                                            events.push_back("called");
                                        }),
                                        DelayTime::create(0.1f), mark("later")}));
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"called", "later", "moved"}));
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 0.2, 1e-6);
    EXPECT_NEAR(times[1], 0.3, 1e-6);
    EXPECT_EQ(mover->getPosition(), Vec2(30, 0));
    EXPECT_EQ(held->getPosition(), Vec2(0, 0));
    // The held move is still there, paused and not a step further.
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 1u);
}
