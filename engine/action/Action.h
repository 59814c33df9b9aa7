// The base of everything a node can run over time. The action manager starts an action on
// its target (startWithTarget), steps it once per frame with the frame's seconds, and stops
// and drops it once it is done. An action is started on one target at a time.
//
// Timing: an action started during frame N (from any code: an update, a call-back, a touch)
// gets its first step on the action manager's update of frame N+1, and that step already
// counts the whole frame's time. So a 0.15 s action started in frame N at 60 frames per
// second is done in frame N+9. Nothing completes inside the call that starts it.
#pragma once

#include "base/Ref.h"

#include <cstddef>
#include <limits>

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    // Seconds below which two points in time count as the same (keeps 9 steps of 1/60 s
    // from falling short of 0.15 s).
    static constexpr double TIME_EPSILON = 1e-6;

    // A fresh (autoreleased) copy that can run on another target; nullptr for actions that
    // cannot be copied.
    virtual Action* clone() const { return nullptr; }

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Called when the action is done or removed; afterwards getTarget() is nullptr.
    virtual void stop();
    // One frame: dt seconds have passed.
    virtual void step(float dt);
    // Progress 0..1 (instant actions get 1).
    virtual void update(float /*t*/) {}

    // False for actions that never end on their own (repeat forever).
    virtual bool isFinite() const { return false; }
    // Seconds from now until something next happens inside this action (its end, or the end of
    // one of its parts); the time-jump mode advances to the nearest of these.
    virtual double getTimeToNextEvent() const { return std::numeric_limits<double>::infinity(); }

    // Actions are made and dropped by the hundred every frame: the memory of small ones is
    // recycled through a cache of freed blocks kept by each thread.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // What the action manager and the groups may assume of an action's steps: an interval's
    // or an instant's step, isDone and advanceTo are their own (final) ones, so these are
    // called directly, without asking the action's table of virtual functions.
    enum class Kind : unsigned char { Other, Interval, Instant };
    Kind getKind() const { return m_kind; }

protected:
    Action() = default;
    explicit Action(Kind kind) : m_kind(kind) {}

    // Not owned: the action manager keeps the target alive while the action runs.
    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = INVALID_TAG;
    const Kind m_kind = Kind::Other;

private:
    friend class ActionManager;
    // Entries of action managers that run this action: none means it can be started without
    // looking for it among the running ones.
    unsigned m_runningEntries = 0;
};

} // namespace eng
