// Targeted touch dispatch. Handlers are ordered by priority (lower numbers first); among
// equal priorities the handler registered last comes first. A touch begins by being
// offered to the handlers in that order; a handler that claims it (onTouchBegan returns
// true) keeps it in its own set of claimed touches and receives its moves, its end or its
// cancellation. A claiming handler that swallows stops the offer, so the handlers after it
// never see the touch.
//
// Moves, ends and cancellations go to every handler holding the touch at the moment of
// delivery, in handler order, so a handler that cancels the touch for the others (a
// scroll view taking over a drag) keeps the handlers after it from seeing that move.
//
// Handlers added while a touch is being delivered first take part in the next delivery;
// handlers removed during a delivery receive nothing more from it. A delegate that is an
// engine object is kept alive while one of its own calls runs.
#pragma once

#include "base/RefPtr.h"
#include "base/Types.h"
#include "input/Touch.h"
#include "input/TouchDelegate.h"

#include <map>
#include <memory>
#include <vector>

namespace eng {

// One registered delegate with its priority, its swallowing flag and the touches it holds.
class TargetedTouchHandler {
  public:
    TargetedTouchHandler(TouchDelegate* delegate, int priority, bool swallows, unsigned long order)
        : m_delegate(delegate), m_priority(priority), m_swallows(swallows), m_order(order) {}

    TouchDelegate* getDelegate() const { return m_delegate; }
    int getPriority() const { return m_priority; }
    bool isSwallowsTouches() const { return m_swallows; }
    void setSwallowsTouches(bool swallows) { m_swallows = swallows; }

    const std::vector<RefPtr<Touch>>& getClaimedTouches() const { return m_claimed; }
    bool holdsTouch(const Touch* touch) const;
    // Adds the touch to this handler's set; false when it already held it.
    bool claimTouch(Touch* touch);
    // Takes the touch out of this handler's set; false when it did not hold it.
    bool releaseTouch(const Touch* touch);

  private:
    friend class TouchDispatcher;
    TouchDelegate* m_delegate;
    int m_priority;
    bool m_swallows;
    unsigned long m_order; // registration sequence: later registrations come first among equals
    bool m_removed = false;
    std::vector<RefPtr<Touch>> m_claimed;
};

class TouchDispatcher {
  public:
    static TouchDispatcher* getInstance();

    // Registers a delegate; a delegate already registered keeps its registration (a failed
    // consistency check reports the second call).
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    // Changes a registered delegate's priority; it keeps its place among equal priorities.
    void setPriority(TouchDelegate* delegate, int priority);

    // The handler of a registered delegate, or nullptr.
    TargetedTouchHandler* findHandler(TouchDelegate* delegate) const;
    bool isRegistered(TouchDelegate* delegate) const { return findHandler(delegate) != nullptr; }
    // The registered delegates in delivery order.
    std::vector<TouchDelegate*> getDelegatesInOrder() const;

    // Entry points of the platform (and of tests and tools): one finger by its id, locations
    // in design-resolution points. A new touch with the id of a touch still down first
    // cancels the old one; moves and ends of unknown ids are ignored.
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);

    // Every handler that holds the touch gets onTouchCancelled and loses it. The finger
    // stays down: a handler may claim the touch again (TargetedTouchHandler::claimTouch)
    // and then receives its later moves and its end.
    void cancelTouch(Touch* touch);
    void cancelTouches(const std::vector<Touch*>& touches);

    // The touch of a finger that is down, or nullptr.
    Touch* getTouch(int id) const;
    size_t getActiveTouchCount() const { return m_touches.size(); }

    // Forgets every delegate and every touch that is down (tests, director reset).
    void reset();

  private:
    TouchDispatcher() = default;
    enum class Phase { Moved, Ended, Cancelled };
    std::vector<std::shared_ptr<TargetedTouchHandler>> snapshot() const;
    void deliver(Touch* touch, Phase phase);
    // The last delivery of a touch (ended or cancelled); the touch is no longer down when its
    // handlers hear of it.
    void finishTouch(int id, const Vec2& location, Phase phase);
    void sortHandlers();

    std::vector<std::shared_ptr<TargetedTouchHandler>> m_handlers; // delivery order
    std::map<int, RefPtr<Touch>> m_touches;
    unsigned long m_nextOrder = 0;
};

} // namespace eng
