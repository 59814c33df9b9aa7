// Runs every action of every node. Actions are stepped once per frame in the order they were
// started; the manager keeps each running action and its target alive, so an action may stop
// itself, its target or any other node from inside a call-back.
//
// Time-jump mode: at each update every running finite action completes. The manager keeps a
// virtual clock and repeatedly advances all running actions to the nearest point at which
// something happens inside any of them (a part ends, a call-back fires), so call-backs fire in
// the order real time would fire them; actions started by those call-backs begin at the
// current virtual time and take part in the same update. Endless actions (repeat forever) are
// stepped once by the frame's real time and are not run to completion. Paused actions stay
// where they are.
#pragma once

#include "base/RefPtr.h"

#include <cstdint>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target; a paused action waits for resumeTarget.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    unsigned getNumberOfRunningActionsInTarget(const Node* target) const;
    unsigned getNumberOfRunningActions() const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    // Marks the start of a frame: actions started from now on are first stepped next frame.
    void beginFrame() { ++m_frame; }
    void update(float dt);

    void setTimeJump(bool jump) { m_timeJump = jump; }
    bool isTimeJump() const { return m_timeJump; }
    // Seconds the virtual clock of the time-jump mode has advanced in total (inside a call-back
    // during a jump: the time at which it fires).
    double getJumpedTime() const { return m_jumpedTime; }
    void resetJumpedTime() { m_jumpedTime = 0; }

private:
    // Pauses or resumes every running action of the target.
    void setTargetPaused(const Node* target, bool paused);
    // The entry owns one reference to its action and one to its target (taken in addAction,
    // given back when compact() drops it): plain pointers, so that entries move as plain data.
    struct Entry {
        Action* action = nullptr;
        Node* target = nullptr;
        uint64_t startFrame = 0;
        // Time-jump mode: the action's getTimeToNextEvent() after its last step in a jump. An
        // action changes only when this manager steps it, so the answer holds until then.
        double next = 0;
        // What keeps the entry out of a jump's rounds, as bits: a jump steps the entries
        // with none set.
        static constexpr uint8_t kRemoved = 1, kPaused = 2, kEndless = 4; // endless: not isFinite()
        uint8_t flags = 0;
        bool nextKnown = false;

        bool removed() const { return (flags & kRemoved) != 0; }
        bool paused() const { return (flags & kPaused) != 0; }
        bool finite() const { return (flags & kEndless) == 0; }
        void setPaused(bool paused) { flags = static_cast<uint8_t>(paused ? (flags | kPaused) : (flags & ~kPaused)); }
    };

    // Steps the entry's action; drops the entry if the action is done. True when done.
    bool stepEntry(size_t index, float dt);
    void removeAt(size_t index);
    void compact();
    void jump();
    // The nearest next event of the entries from `first` on that take part in a jump.
    double nearestEvent(size_t first);

    // What a dropped entry still owns: released target first, then action.
    struct Dropped {
        Action* action;
        Node* target;
    };
    static void releaseDropped(const std::vector<Dropped>& dropped);

    std::vector<Entry> m_entries; // in starting order
    size_t m_removedCount = 0;    // entries marked removed and not yet dropped
    std::vector<Dropped> m_dropped; // the dropped entries while compact() lets them go
    bool m_dropping = false;      // m_dropped is in use
    // While a jump steps the entry at m_stepping: whether an entry other than that one was
    // removed, or a target paused or resumed (then the next round's events are looked up
    // afresh rather than gathered from the steps).
    size_t m_stepping = SIZE_MAX;
    bool m_entriesChanged = false;
    uint64_t m_frame = 0;
    int m_updating = 0;
    bool m_timeJump = false;
    double m_jumpedTime = 0;
};

} // namespace eng
