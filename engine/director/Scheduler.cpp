/*
 * Keeps per-frame updates and timers in two lists, and functions handed over by other threads in a
 * queue behind a lock. Unscheduling only marks entries as removed; compact() erases them, at once
 * when no pass is running, otherwise at the end of update(). While update() walks the lists they
 * must not shift, so new updates wait in m_pendingUpdates and new timers are appended beyond the
 * count taken at the start. Apart from the queue, nothing here is locked, so the other methods
 * belong on one thread.
 */
#include "director/Scheduler.h"

#include "action/Action.h"
#include "base/Log.h"

#include <algorithm>

namespace eng {

Scheduler::~Scheduler() {
    unscheduleAll();
    clearQueuedFunctions();
}

// --- per-frame updates ---

void Scheduler::insertUpdate(UpdateEntry entry) {
    // upper_bound lands behind entries of equal priority: with priorities 0, 0, 5 a new 0 goes to
    // index 2. This keeps equals in scheduling order, provided the list is already sorted.
    auto at = std::upper_bound(m_updates.begin(), m_updates.end(), entry.priority,
                               [](int p, const UpdateEntry& e) { return p < e.priority; });
    m_updates.insert(at, std::move(entry));
}

void Scheduler::scheduleUpdate(Ref* target, Callback fn, int priority, bool paused) {
    // A target has at most one live update. Rescheduling therefore also moves it behind the others
    // of its priority.
    unscheduleUpdate(target);
    UpdateEntry entry;
    entry.target = target;
    entry.fn = std::move(fn);
    entry.priority = priority;
    entry.order = m_nextOrder++;
    entry.paused = paused;
    // Inserting into m_updates during a pass could move the entry whose function is running.
    if (m_updating) {
        m_pendingUpdates.push_back(std::move(entry));
    } else {
        insertUpdate(std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(const Ref* target) {
    for (auto* list : {&m_updates, &m_pendingUpdates}) {
        for (auto& e : *list) {
            if (e.target.get() == target && !e.removed) e.removed = m_removedAny = true;
        }
    }
    // Inside a pass the marks are enough, because update() skips marked entries and compacts when
    // it is done.
    if (!m_updating) compact();
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
    for (const auto* list : {&m_updates, &m_pendingUpdates}) {
        for (const auto& e : *list) {
            if (!e.removed && e.target.get() == target) return true;
        }
    }
    return false;
}

// --- timers ---

void Scheduler::schedule(Callback fn, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    ENG_ASSERT(!key.empty(), "Scheduler::schedule: a key is required");
    // The replacement is a new timer: its elapsed time and call count start at zero and it runs
    // after the timers already in the list.
    unschedule(key, target);
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key_target = target;
    t->key = key;
    t->fn = std::move(fn);
    // A negative interval or delay becomes 0, meaning every frame or no delay.
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    t->paused = paused;
    m_timers.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, const Ref* target) {
    for (auto& t : m_timers) {
        if (t->key_target == target && t->key == key && !t->removed) t->removed = m_removedAny = true;
    }
    if (!m_updating) compact();
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    for (const auto& t : m_timers) {
        if (!t->removed && t->key_target == target && t->key == key) return true;
    }
    return false;
}

void Scheduler::unscheduleAllForTarget(const Ref* target) {
    for (auto& t : m_timers) {
        if (t->key_target == target && !t->removed) t->removed = m_removedAny = true;
    }
    unscheduleUpdate(target); // compacts
}

void Scheduler::unscheduleAll() {
    for (auto& t : m_timers) t->removed = true;
    for (auto& e : m_updates) e.removed = true;
    for (auto& e : m_pendingUpdates) e.removed = true;
    m_removedAny = true;
    if (!m_updating) compact();
}

void Scheduler::pauseTarget(const Ref* target) {
    for (auto& e : m_updates) if (e.target.get() == target) e.paused = true;
    for (auto& e : m_pendingUpdates) if (e.target.get() == target) e.paused = true;
    for (auto& t : m_timers) if (t->key_target == target) t->paused = true;
}

void Scheduler::resumeTarget(const Ref* target) {
    for (auto& e : m_updates) if (e.target.get() == target) e.paused = false;
    for (auto& e : m_pendingUpdates) if (e.target.get() == target) e.paused = false;
    for (auto& t : m_timers) if (t->key_target == target) t->paused = false;
}

// One live entry that is not paused settles the answer as false. A target with nothing scheduled
// is also reported as not paused.
bool Scheduler::isTargetPaused(const Ref* target) const {
    bool found = false;
    for (const auto& e : m_updates) {
        if (!e.removed && e.target.get() == target) {
            if (!e.paused) return false;
            found = true;
        }
    }
    for (const auto& t : m_timers) {
        if (!t->removed && t->key_target == target) {
            if (!t->paused) return false;
            found = true;
        }
    }
    return found;
}

void Scheduler::compact() {
    if (!m_removedAny) return;
    m_removedAny = false;
    // Moved out first: releasing a target may run destructors that come back here.
    std::vector<UpdateEntry> droppedUpdates;
    std::vector<std::unique_ptr<Timer>> droppedTimers;
    for (auto* list : {&m_updates, &m_pendingUpdates}) {
        // The partition is stable because updates must stay sorted by priority and timers must
        // stay in scheduling order.
        auto live = std::stable_partition(list->begin(), list->end(), [](const UpdateEntry& e) { return !e.removed; });
        droppedUpdates.insert(droppedUpdates.end(), std::make_move_iterator(live), std::make_move_iterator(list->end()));
        list->erase(live, list->end());
    }
    auto live = std::stable_partition(m_timers.begin(), m_timers.end(), [](const std::unique_ptr<Timer>& t) { return !t->removed; });
    droppedTimers.assign(std::make_move_iterator(live), std::make_move_iterator(m_timers.end()));
    m_timers.erase(live, m_timers.end());
}

// Calls the function at most once per step. With interval 0.5, no delay and steps of 0.3, elapsed
// reaches 0.6 on the second step, fires and keeps 0.1; two steps later it is 0.7 and fires again,
// so the rhythm does not drift by the overshoot.
void Scheduler::stepTimer(size_t index, float dt) {
    Timer& t = *m_timers[index];
    t.elapsed += dt;
    // The first call waits for the delay (or one interval without delay), later ones an interval.
    double due = (t.timesExecuted == 0 && t.delay > 0) ? t.delay : t.interval;
    // The tolerance lets a sum that rounding left just short of the due time count as reached,
    // instead of firing a frame late.
    if (t.elapsed + Action::TIME_EPSILON < due) return;
    float passed = static_cast<float>(t.elapsed);
    // Carry what overshot the due time, but never more than one interval's worth.
    t.elapsed = std::min(std::max(0.0, t.elapsed - due), static_cast<double>(t.interval));
    if (t.interval <= 0) t.elapsed = 0;
    ++t.timesExecuted;
    // The count already includes this call: with repeat 2 the third call gives 3 > 2 and is the
    // last.
    bool last = t.repeat != REPEAT_FOREVER && t.timesExecuted > t.repeat;
    // Marked before the call, so the function can schedule the same key again without its new
    // timer being affected.
    if (last) t.removed = m_removedAny = true;
    RefPtr<Ref> keep = t.target;
    // The timer stays alive: removed timers are only dropped after the whole pass.
    t.fn(passed);
}

void Scheduler::update(float dt) {
    m_updating = true;
    const size_t timerCount = m_timers.size(); // timers scheduled from here on wait a frame
    for (size_t i = 0; i < m_updates.size(); ++i) {
        UpdateEntry& e = m_updates[i];
        // Checked just before each call, so an entry that an earlier call in this pass removed or
        // paused is skipped.
        if (e.removed || e.paused) continue;
        RefPtr<Ref> keep = e.target;
        e.fn(dt);
    }
    for (size_t i = 0; i < timerCount; ++i) {
        if (m_timers[i]->removed || m_timers[i]->paused) continue;
        stepTimer(i, dt);
    }
    m_updating = false;
    // Merged in the order they were scheduled, which insertUpdate() preserves among equal
    // priorities.
    for (auto& e : m_pendingUpdates) {
        if (!e.removed) insertUpdate(std::move(e));
    }
    m_pendingUpdates.clear();
    compact();
}

// --- hand-off from other threads ---

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(std::move(fn));
    m_queued.store(true, std::memory_order_release);
}

void Scheduler::runFunctionsQueuedForMainThread() {
    // Work handed over after this look waits for the next step, as it would after the swap.
    if (!m_queued.load(std::memory_order_acquire)) return;
    // The functions run after the lock is released, so they can hand over further work without
    // blocking on the mutex; that work waits for the next call.
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        work.swap(m_queue);
        m_queued.store(false, std::memory_order_relaxed);
    }
    for (auto& fn : work) fn();
}

void Scheduler::clearQueuedFunctions() {
    // Declared outside the locked block so that the dropped functions, and whatever they captured,
    // are destroyed after the mutex is free.
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        work.swap(m_queue);
        m_queued.store(false, std::memory_order_relaxed);
    }
}

} // namespace eng
