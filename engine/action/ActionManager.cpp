#include "action/ActionManager.h"

#include "action/Action.h"
#include "action/AdvancePart.h"
#include "base/Log.h"
#include "scene/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {
// A call-back chain that keeps starting instant actions forever would never let a jump end.
constexpr int kMaxJumpRounds = 1000000;
} // namespace

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    ENG_ASSERT(action && target, "ActionManager::addAction: action and target are required");
    if (!action || !target) return;
    if (action->m_runningEntries > 0) {
        for (const Entry& e : m_entries) {
            if (!e.removed() && e.action == action) {
                ENG_ASSERT(false, "ActionManager::addAction: the action is already running");
                return;
            }
        }
    }
    m_entries.emplace_back();
    Entry& entry = m_entries.back();
    action->retain();
    target->retain();
    entry.action = action;
    entry.target = target;
    entry.startFrame = m_frame;
    const bool finite = action->getKind() != Action::Kind::Other || action->isFinite();
    entry.flags = static_cast<uint8_t>((finite ? 0 : Entry::kEndless) | (paused ? Entry::kPaused : 0));
    ++target->m_runningActions;
    ++action->m_runningEntries;
    action->startWithTarget(target);
}

void ActionManager::removeAt(size_t index) {
    Entry& e = m_entries[index];
    if (e.removed()) return;
    e.flags |= Entry::kRemoved;
    ++m_removedCount;
    if (index != m_stepping) m_entriesChanged = true;
    --e.target->m_runningActions;
    Action* action = e.action;
    --action->m_runningEntries;
    if (m_updating > 0) {
        // Nothing is dropped before the outermost call ends: the entry keeps the action alive.
        action->stop();
        return;
    }
    RefPtr<Action> keep(action); // a compact() coming back from stop() may drop the entry
    action->stop();
    compact();
}

void ActionManager::releaseDropped(const std::vector<Dropped>& dropped) {
    for (size_t i = 0; i < dropped.size(); ++i) {
        dropped[i].target->release();
        dropped[i].action->release();
    }
}

void ActionManager::compact() {
    if (m_removedCount == 0) return;
    // Taking the entries out first: releasing an action or a target may run destructors
    // that come back here (then into a list of their own). The live entries close up in
    // their order; the dropped ones are released in theirs.
    const bool outer = !m_dropping;
    std::vector<Dropped> nested;
    std::vector<Dropped>& dropped = outer ? m_dropped : nested;
    Entry* entries = m_entries.data();
    const size_t count = m_entries.size();
    size_t live = 0;
    for (size_t i = 0; i < count; ++i) {
        if (entries[i].removed()) {
            dropped.push_back({entries[i].action, entries[i].target});
        } else {
            if (live != i) entries[live] = entries[i];
            ++live;
        }
    }
    m_entries.resize(live);
    m_removedCount = 0;
    if (!outer) {
        releaseDropped(nested);
        return;
    }
    m_dropping = true;
    releaseDropped(dropped);
    dropped.clear();
    m_dropping = false;
}

void ActionManager::removeAction(Action* action) {
    if (!action || action->m_runningEntries == 0) return;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].removed() && m_entries[i].action == action) {
            removeAt(i);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    if (!target) return;
    unsigned left = target->m_runningActions; // entries of the target not looked at yet
    for (size_t i = 0; i < m_entries.size() && left > 0; ++i) {
        const Entry& e = m_entries[i];
        if (e.removed() || e.target != target) continue;
        if (e.action->getTag() == tag) {
            removeAt(i);
            return;
        }
        --left;
    }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    if (!target || target->m_runningActions == 0) return;
    ++m_updating;
    // Stops once none is left (a stop that starts new ones on the target is followed to them).
    // Between two stops nothing runs, so the entries are looked through as they are.
    for (size_t i = 0; target->m_runningActions > 0; ++i) {
        const Entry* entries = m_entries.data();
        const size_t count = m_entries.size();
        while (i < count && (entries[i].removed() || entries[i].target != target)) ++i;
        if (i == count) break;
        removeAt(i);
    }
    --m_updating;
    if (m_updating == 0) compact();
}

void ActionManager::removeAllActions() {
    ++m_updating;
    for (size_t i = 0; i < m_entries.size(); ++i) removeAt(i);
    --m_updating;
    if (m_updating == 0) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!target) return nullptr;
    unsigned left = target->m_runningActions;
    for (size_t i = 0; i < m_entries.size() && left > 0; ++i) {
        const Entry& e = m_entries[i];
        if (e.removed() || e.target != target) continue;
        if (e.action->getTag() == tag) return e.action;
        --left;
    }
    return nullptr;
}

unsigned ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return target ? target->m_runningActions : 0;
}

unsigned ActionManager::getNumberOfRunningActions() const {
    return static_cast<unsigned>(m_entries.size() - m_removedCount);
}

void ActionManager::setTargetPaused(const Node* target, bool paused) {
    if (!target) return;
    // The node counts its running actions: the walk ends at the last of them.
    unsigned left = target->m_runningActions;
    for (size_t i = 0; i < m_entries.size() && left > 0; ++i) {
        Entry& e = m_entries[i];
        if (e.removed() || e.target != target) continue;
        // A node leaving or joining the scene pauses or resumes its actions even when they
        // are so already: only a real change makes a jump look up its next events afresh.
        if (e.paused() != paused) {
            e.setPaused(paused);
            m_entriesChanged = true;
        }
        --left;
    }
}

void ActionManager::pauseTarget(const Node* target) { setTargetPaused(target, true); }

void ActionManager::resumeTarget(const Node* target) { setTargetPaused(target, false); }

bool ActionManager::stepEntry(size_t index, float dt) {
    // Only called inside update, where entries are marked removed but never dropped, so the
    // entry keeps the action and its target alive through the step (the step may add
    // entries, moving the vector: hence the plain pointer, not a reference to the entry).
    Action* action = m_entries[index].action;
    if (!stepAction(action, dt)) return false;
    removeAt(index);
    return true;
}

void ActionManager::update(float dt) {
    ++m_updating;
    if (m_timeJump) {
        // Endless actions move with the frame's real time; then every finite action runs out.
        size_t count = m_entries.size();
        for (size_t i = 0; i < count; ++i) {
            const Entry& e = m_entries[i];
            if (e.flags == Entry::kEndless && e.startFrame < m_frame) stepEntry(i, dt);
        }
        jump();
    } else {
        size_t count = m_entries.size();
        for (size_t i = 0; i < count; ++i) {
            Entry& e = m_entries[i];
            if (e.removed() || e.paused() || e.startFrame >= m_frame) continue;
            e.nextKnown = false;
            stepEntry(i, dt);
        }
    }
    --m_updating;
    if (m_updating == 0) compact();
}

inline double ActionManager::nearestEvent(size_t first) {
    // Asking an action for its next event changes no entry: the list is read as it is.
    double next = std::numeric_limits<double>::infinity();
    Entry* entries = m_entries.data();
    const size_t count = m_entries.size();
    for (size_t i = first; i < count; ++i) {
        Entry& e = entries[i];
        if (e.flags != 0) continue; // removed, paused or endless
        if (!e.nextKnown) {
            e.next = e.action->getTimeToNextEvent();
            e.nextKnown = true;
        }
        next = std::min(next, e.next);
    }
    return next;
}

void ActionManager::jump() {
    // Each round advances the actions running at its start (those their call-backs start join
    // the next round) to the nearest event among them.
    double next = nearestEvent(0);
    for (int round = 0;; ++round) {
        if (round == kMaxJumpRounds) {
            log("ActionManager: time jump stopped after %d rounds; actions keep starting new ones", round);
            return;
        }
        if (std::isinf(next)) return;
        next = std::max(0.0, next);
        // Rounded up so the action that defines `next` surely reaches its point.
        float stepDt = static_cast<float>(next);
        if (static_cast<double>(stepDt) < next) stepDt = std::nextafter(stepDt, std::numeric_limits<float>::infinity());
        m_jumpedTime += next; // call-backs of this round see the time they fire at
        const size_t count = m_entries.size();
        double following = std::numeric_limits<double>::infinity();
        m_entriesChanged = false;
        for (size_t i = 0; i < count; ++i) {
            const Entry& e = m_entries[i];
            if (e.flags != 0) continue; // removed, paused or endless
            Action* action = e.action;
            // stepEntry written out: the entry keeps the action alive through its step.
            m_stepping = i;
            const bool done = stepAction(action, stepDt);
            if (done) removeAt(i);
            m_stepping = SIZE_MAX;
            if (done) continue;
            // Asked now, once, rather than by every scan until the action is stepped again.
            Entry& stepped = m_entries[i];
            if (stepped.removed()) continue;
            stepped.next = action->getTimeToNextEvent();
            stepped.nextKnown = true;
            following = std::min(following, stepped.next);
        }
        // The events gathered hold unless a call-back removed or paused what was stepped.
        // (Entries started by this round's call-backs are looked up only if there are any.)
        if (m_entriesChanged)
            next = nearestEvent(0);
        else
            next = m_entries.size() > count ? std::min(following, nearestEvent(count)) : following;
    }
}

} // namespace eng
