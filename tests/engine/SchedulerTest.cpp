/*
 * Tests the scheduler through nodes: per-frame updates with priorities, keyed timers, pausing, and
 * functions handed over from other threads. A test schedules calls, advances the director frame by
 * frame and then compares logs, counters or frame numbers with what those frames should have
 * produced. Nodes of one test write to the same log, so its content shows both the order and the
 * number of the updates. Call-backs capture the test's locals by reference, which means a local
 * has to outlive the frames in which they run.
 */
#include "EngineFixture.h"
#include "director/Scheduler.h"
#include "scene/Node.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace eng;

namespace {

class SchedulerTest : public testsupport::EngineFixture {
protected:
    Scheduler* scheduler() { return director()->getScheduler(); }
};

struct Ticker : Node {
    // The returned node is autoreleased, so a caller must add it to a parent or hold it in a
    // RefPtr before the pool lets go. The log is borrowed and has to outlive the updates.
    static Ticker* create(std::vector<std::string>* log, const std::string& name) {
        auto* t = new Ticker();
        t->m_log = log;
        t->setName(name);
        t->autorelease();
        return t;
    }
    void update(float dt) override {
        m_log->push_back(getName());
        lastDt = dt;
    }
    std::vector<std::string>* m_log = nullptr;
    float lastDt = 0;
};

} // namespace

TEST_F(SchedulerTest, UpdatesRunByPriorityThenSchedulingOrderWithTheFrameTime) {
    Scene* scene = runScene();
    std::vector<std::string> log;
    // The table is in neither priority order nor reverse. z0 and y0 share priority 0 and their
    // names sort the other way round, so z0 can come first only because it was scheduled first.
    const struct { const char* name; int priority; } entries[] = {{"p5", 5}, {"m1", -1}, {"z0", 0}, {"y0", 0}, {"m9", -9}};
    for (const auto& e : entries) {
        Ticker* t = Ticker::create(&log, e.name);
        scene->addChild(t);
        t->scheduleUpdateWithPriority(e.priority);
    }
    director()->step(0.025f);
    EXPECT_EQ(log, (std::vector<std::string>{"m9", "m1", "z0", "y0", "p5"}));
    EXPECT_FLOAT_EQ(static_cast<Ticker*>(scene->getChildByName("p5"))->lastDt, 0.025f);
}

TEST_F(SchedulerTest, TimersHonourDelayIntervalAndRepeatCount) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        std::vector<int> frames; // frames on which the timer runs within the first 40
    };
    // Sixty frames make a second, so a delay of 0.05 s is 3 frames and an interval of 0.1 s is 6,
    // which gives 3, 9, 15. The repeat count excludes the first call: 2 means three calls, 0 means
    // one. Without a delay the first call waits one interval, hence frame 15 for 0.25 s, and
    // interval 0 runs on every frame.
    const Case cases[] = {
        {0.1f, 2, 0.05f, {3, 9, 15}},
        {0, 0, 0.5f, {30}},
        {0, 3, 0, {1, 2, 3, 4}},
        {0.25f, Scheduler::REPEAT_FOREVER, 0, {15, 30}},
    };
    for (const Case& c : cases) {
        // The expected frames count from 1 in each case, so the frame counter must start again
        // along with the scene.
        director()->reset();
        Node* n = Node::create();
        runScene()->addChild(n);
        std::vector<int> seen;
        std::vector<float> passed;
        n->schedule([&](float dt) {
            seen.push_back(static_cast<int>(director()->getTotalFrames()));
            passed.push_back(dt);
        }, "t", c.interval, c.repeat, c.delay);
        frames(40);
        EXPECT_EQ(seen, c.frames) << "interval " << c.interval << " delay " << c.delay;
        if (!passed.empty()) {
            // The first call is passed the whole time waited: 0.5 for the delayed case, 0.25 for
            // the endless one. With neither delay nor interval that is a single frame.
            EXPECT_NEAR(passed[0], c.delay > 0 ? c.delay : std::max(c.interval, kFrame), 1e-4);
        }
    }
}

TEST_F(SchedulerTest, ScheduleOnceAndRescheduleReplace) {
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    int first = 0, second = 0;
    n->scheduleOnce([&](float) { ++first; }, 0.1f, "k");
    // The same key replaces the timer above instead of adding a second one. The 30 frames last 0.5
    // s, past both 0.1 s and 0.2 s, so a first timer left in place would show up in the count.
    n->scheduleOnce([&](float) { ++second; }, 0.2f, "k");
    frames(30);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(n->isScheduled("k"));
}

TEST_F(SchedulerTest, CallsMayUnscheduleThemselvesOthersAndScheduleNewOnes) {
    Scene* scene = runScene();
    Node* n = Node::create();
    Node* other = Node::create();
    scene->addChild(n);
    scene->addChild(other);
    std::vector<std::string> log;
    // This timer runs before the one on the other node and removes it ahead of its turn, so
    // "other" is not logged even in the first frame. The call-back goes on using its captures
    // after unscheduling itself, so the scheduler has to keep it alive until it returns.
    n->schedule([&](float) {
        log.push_back("self");
        n->unschedule("self");
        other->unschedule("o");
        n->schedule([&](float) { log.push_back("new"); }, "new", 0, 0);
    }, "self");
    other->schedule([&](float) { log.push_back("other"); }, "o");
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "new"}));
    // A timer scheduled from a per-frame update first runs in the next frame.
    struct Starter : Node {
        void update(float) override {
            ++frame;
            // firedIn records how many updates had run when the timer fired. A timer let into the
            // current frame would store 1; the expected 2 also shows that the second frame's
            // update came before its timers.
            if (frame == 1) schedule([this](float) { firedIn = frame; }, "late", 0, 0);
        }
        int frame = 0, firedIn = 0;
    };
    RefPtr<Starter> starter = new Starter();
    // Drops the reference that came with new, leaving the RefPtr's own.
    starter->release();
    scene->addChild(starter);
    starter->scheduleUpdate();
    frames(3);
    EXPECT_EQ(starter->firedIn, 2);
    // An update that removes its own node from the tree.
    struct Leaver : Node {
        void update(float) override {
            ++calls;
            // The RefPtr outside keeps the node alive through this, so its fields can still be
            // read after the frames. The single call therefore shows that leaving the tree ended
            // the update, not that the object was gone.
            removeFromParent();
        }
        int calls = 0;
    };
    RefPtr<Leaver> leaver = new Leaver();
    leaver->release();
    scene->addChild(leaver);
    leaver->scheduleUpdate();
    frames(3);
    EXPECT_EQ(leaver->calls, 1);
    EXPECT_EQ(leaver->getParent(), nullptr);
}

TEST_F(SchedulerTest, WhatIsUnscheduledLetsGoOfItsTargetAndTheRestKeepsRunning) {
    // Each way a call ends, from outside the scheduler's pass or from inside it; a node that
    // keeps its calls stays held and called through frames in which nothing is removed.
    struct Case {
        const char* name;
        void (*end)(Node*); // how the calls end; null: they end on their own (a one-shot timer)
        bool fromInside;
    };
    const Case cases[] = {
        {"update unscheduled", [](Node* n) { n->unscheduleUpdate(); }, false},
        {"timer unscheduled", [](Node* n) { n->unschedule("t"); }, false},
        {"all unscheduled", [](Node* n) { n->unscheduleAllSelectors(); }, false},
        {"update unscheduled by a call", [](Node* n) { n->unscheduleUpdate(); }, true},
        {"timer unscheduled by a call", [](Node* n) { n->unschedule("t"); }, true},
        {"one-shot timer", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director()->reset();
        Scene* scene = runScene();
        std::vector<std::string> log;
        RefPtr<Ticker> ending = Ticker::create(&log, "ending");
        RefPtr<Ticker> staying = Ticker::create(&log, "staying");
        scene->addChild(ending);
        scene->addChild(staying);
        frames(1); // lets the creation's autoreleases go
        // The baseline covers the references of the RefPtr and the tree; what scheduling adds on
        // top must be gone again at the end.
        const unsigned ownCount = ending->getReferenceCount();
        int timerCalls = 0;
        // The case name picks what is scheduled: names containing "update" get a per-frame update,
        // the others the timer "t". Renaming a case can change what it tests.
        if (c.end && std::string(c.name).find("update") != std::string::npos) {
            ending->scheduleUpdate();
        } else if (c.end) {
            ending->schedule([&](float) { ++timerCalls; }, "t");
        } else {
            ending->scheduleOnce([&](float) { ++timerCalls; }, 0, "t");
        }
        staying->scheduleUpdate();
        int stayingTimer = 0;
        staying->schedule([&](float) { ++stayingTimer; }, "s");
        Node* ender = nullptr;
        if (c.fromInside) {
            ender = Node::create();
            scene->addChild(ender);
            // Fires in the first frame, so the calls of the other node end while the scheduler is
            // in the middle of its pass.
            ender->scheduleOnce([&c, &ending](float) { c.end(ending.get()); }, 0, "end");
        }
        EXPECT_GT(ending->getReferenceCount(), ownCount);
        frames(1);
        if (c.end && !c.fromInside) c.end(ending.get());
        // The count is read after one more frame, which leaves the scheduler free to drop its
        // reference in its next pass instead of inside the unschedule call.
        frames(1);
        EXPECT_EQ(ending->getReferenceCount(), ownCount);
        const unsigned stayingCount = staying->getReferenceCount();
        const size_t stayingUpdates = static_cast<size_t>(std::count(log.begin(), log.end(), "staying"));
        frames(3);
        EXPECT_EQ(staying->getReferenceCount(), stayingCount);
        EXPECT_EQ(static_cast<size_t>(std::count(log.begin(), log.end(), "staying")), stayingUpdates + 3);
        // One frame before the end, one after it and three more make five calls, none skipped when
        // the neighbour was removed.
        EXPECT_EQ(stayingTimer, 5);
        // The timer can run in the first frame only; update cases have no such timer and leave
        // this at 0.
        EXPECT_LE(timerCalls, 1);
    }
}

TEST_F(SchedulerTest, PausedTargetsMissTheirCallsUntilResumed) {
    Scene* scene = runScene();
    std::vector<std::string> log;
    Ticker* t = Ticker::create(&log, "t");
    scene->addChild(t);
    t->scheduleUpdate();
    int timer = 0;
    t->schedule([&](float) { ++timer; }, "timer");
    frames(2);
    t->pauseSchedulerAndActions();
    EXPECT_TRUE(scheduler()->isTargetPaused(t));
    frames(5);
    t->resumeSchedulerAndActions();
    frames(1);
    // Two calls before the pause and one after it: the five paused frames are not made up for.
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(timer, 3);
}

TEST_F(SchedulerTest, WorkFromAnotherThreadRunsOnTheMainThreadAtTheNextStep) {
    runScene();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> order;
    std::atomic<bool> onMain{true};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            // The index is copied because the loop has moved on by the time the function runs; the
            // rest refers to locals of the test.
            scheduler()->performFunctionInMainThread([&, i] {
                if (std::this_thread::get_id() != mainThread) onMain = false;
                order.push_back(i);
                // Handed over while the queue is being worked off, so it has to wait for the
                // following step: 99 is missing after the first step and there after the second.
                if (i == 2) scheduler()->performFunctionInMainThread([&] { order.push_back(99); });
            });
        }
    });
    worker.join();
    // Still empty after the worker has finished, so handing over alone runs nothing.
    EXPECT_TRUE(order.empty());
    director()->step(kFrame);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    director()->step(kFrame);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 99}));
    EXPECT_TRUE(onMain);
}

TEST_F(SchedulerTest, ManyThreadsHandingOverAtOnceLoseNothing) {
    std::atomic<int> ran{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 250; ++i) scheduler()->performFunctionInMainThread([&] { ++ran; });
        });
    }
    // These steps overlap with the workers, so the queue is emptied while others add to it. The
    // step after the joins collects what came in late, for 4 x 250 = 1000 calls in total.
    for (int i = 0; i < 5; ++i) director()->step(kFrame);
    for (auto& w : workers) w.join();
    director()->step(kFrame);
    EXPECT_EQ(ran.load(), 1000);
}
