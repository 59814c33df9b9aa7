// Time-driven calls on the main thread.
//
// Per-frame updates run every frame with the frame's seconds, lower priorities first and equal
// priorities in the order they were scheduled. Timers run a function every `interval` seconds
// (every frame for 0), after an optional delay, a given number of times or forever; they run
// after the per-frame updates, in the order they were scheduled. Each target's calls can be
// paused and resumed. The scheduler keeps every target alive while it has something scheduled,
// so a call may unschedule itself or anything else. What is scheduled while the scheduler
// runs its calls first runs at its next update.
//
// Work handed over from another thread (performFunctionInMainThread) runs on the main thread
// at the start of the next Director::step, in the order it was handed over.
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class Scheduler {
public:
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX;
    using Callback = std::function<void(float)>;

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // One per-frame update per target; scheduling again changes the function and priority.
    void scheduleUpdate(Ref* target, Callback fn, int priority, bool paused);
    void unscheduleUpdate(const Ref* target);
    bool isUpdateScheduled(const Ref* target) const;

    // A timer, named by key within its target (the target may be null for free functions).
    // `repeat` counts the calls after the first: 0 calls once. fn receives the seconds since
    // its previous call (or since it was scheduled). Scheduling a key again replaces the timer.
    void schedule(Callback fn, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Callback fn, Ref* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(fn), target, interval, REPEAT_FOREVER, 0, paused, key);
    }
    void unschedule(const std::string& key, const Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;
    // Removes the update and every timer of the target.
    void unscheduleAllForTarget(const Ref* target);
    void unscheduleAll();

    void pauseTarget(const Ref* target);
    void resumeTarget(const Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Thread-safe: queues fn for the main thread.
    void performFunctionInMainThread(std::function<void()> fn);
    // Runs what was queued before this call (the director calls it at the start of a step).
    void runFunctionsQueuedForMainThread();
    // Drops queued work without running it (director reset).
    void clearQueuedFunctions();

    void update(float dt);

private:
    struct UpdateEntry {
        RefPtr<Ref> target;
        Callback fn;
        int priority = 0;
        uint64_t order = 0;
        bool paused = false;
        bool removed = false;
    };
    struct Timer {
        RefPtr<Ref> target;
        const Ref* key_target = nullptr; // identity even for null targets
        std::string key;
        Callback fn;
        float interval = 0;
        unsigned repeat = REPEAT_FOREVER;
        float delay = 0;
        double elapsed = 0;
        unsigned timesExecuted = 0;
        bool paused = false;
        bool removed = false;
    };

    void insertUpdate(UpdateEntry entry);
    void stepTimer(size_t index, float dt);
    void compact();

    std::vector<UpdateEntry> m_updates; // sorted by priority, then order
    std::vector<UpdateEntry> m_pendingUpdates; // scheduled while updating
    std::vector<std::unique_ptr<Timer>> m_timers; // stable addresses: a timer may schedule others while it runs
    uint64_t m_nextOrder = 0;
    bool m_updating = false;
    // Something was marked removed since the last compact() (most frames remove nothing).
    bool m_removedAny = false;

    std::mutex m_queueMutex;
    std::vector<std::function<void()>> m_queue;
    // Whether m_queue may hold work: the step of a frame with nothing handed over (nearly
    // every frame) looks at this alone, without taking the lock.
    std::atomic<bool> m_queued{false};
};

} // namespace eng
