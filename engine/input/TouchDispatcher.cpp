/*
 * Routes each finger's touch from its beginning to its end or cancellation through a sorted list
 * of handlers. A new touch is stored by finger id and offered down the list, and the handlers that
 * claim it keep a reference; later events look the touch up by id and go to its current holders.
 * Deliveries loop over a copy of the list with shared handler objects, so callbacks may register,
 * remove, claim or cancel while one is running. The removed flag and the claimed sets are read
 * afresh for each handler, which is how such changes take effect at once. Delegates are not owned
 * and must be removed before they die.
 */
#include "input/TouchDispatcher.h"
#include "base/Log.h"

#include <algorithm>

namespace eng {

namespace {
// Keeps a delegate that is an engine object alive for the length of one of its calls, so a
// handler that removes itself from the scene (and loses its last owner) can finish.
struct DelegateGuard {
    // A delegate that does not derive from Ref casts to null, so the guard holds nothing and its
    // owner must keep it alive during the call.
    explicit DelegateGuard(TouchDelegate* delegate) : ref(dynamic_cast<Ref*>(delegate)) {}
    RefPtr<Ref> ref;
};
} // namespace

bool TargetedTouchHandler::holdsTouch(const Touch* touch) const {
    return std::any_of(m_claimed.begin(), m_claimed.end(),
                       [&](const RefPtr<Touch>& t) { return t.get() == touch; });
}

bool TargetedTouchHandler::claimTouch(Touch* touch) {
    // Refusing a second claim keeps a touch in the set at most once, so the single erase in
    // releaseTouch is enough to give it up.
    if (!touch || holdsTouch(touch))
        return false;
    m_claimed.emplace_back(touch);
    return true;
}

bool TargetedTouchHandler::releaseTouch(const Touch* touch) {
    auto it = std::find_if(m_claimed.begin(), m_claimed.end(),
                           [&](const RefPtr<Touch>& t) { return t.get() == touch; });
    if (it == m_claimed.end())
        return false;
    m_claimed.erase(it);
    return true;
}

TouchDispatcher* TouchDispatcher::getInstance() {
    static TouchDispatcher m_instance;
    return &m_instance;
}

void TouchDispatcher::sortHandlers() {
    // With priorities 0, 0 and -128 registered in that order, the -128 handler comes first, then
    // the second of the zeros, then the first.
    std::stable_sort(m_handlers.begin(), m_handlers.end(), [](const auto& a, const auto& b) {
        if (a->m_priority != b->m_priority)
            return a->m_priority < b->m_priority;
        return a->m_order > b->m_order;
    });
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (!delegate)
        return;
    if (findHandler(delegate)) {
        ENG_ASSERT(false, "touch delegate registered twice");
        return;
    }
    m_handlers.push_back(
        std::make_shared<TargetedTouchHandler>(delegate, priority, swallowsTouches, m_nextOrder++));
    sortHandlers();
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                           [&](const auto& h) { return h->m_delegate == delegate; });
    if (it == m_handlers.end())
        return;
    (*it)->m_removed = true;
    (*it)->m_claimed.clear();
    // The handler object may outlive this erase in a running delivery's copy, which is why it is
    // flagged and emptied first. The delegate gets no cancellation for the touches it held.
    m_handlers.erase(it);
}

void TouchDispatcher::removeAllDelegates() {
    for (auto& h : m_handlers) {
        h->m_removed = true;
        h->m_claimed.clear();
    }
    m_handlers.clear();
}

void TouchDispatcher::setPriority(TouchDelegate* delegate, int priority) {
    TargetedTouchHandler* handler = findHandler(delegate);
    if (!handler)
        return;
    // The registration order is left alone, so among its new equals the handler is placed by when
    // it was registered, not by when its priority changed.
    handler->m_priority = priority;
    sortHandlers();
}

// The returned pointer is not owning and is good only until the delegate is removed.
TargetedTouchHandler* TouchDispatcher::findHandler(TouchDelegate* delegate) const {
    for (const auto& h : m_handlers) {
        if (h->m_delegate == delegate)
            return h.get();
    }
    return nullptr;
}

std::vector<TouchDelegate*> TouchDispatcher::getDelegatesInOrder() const {
    std::vector<TouchDelegate*> out;
    out.reserve(m_handlers.size());
    for (const auto& h : m_handlers)
        out.push_back(h->m_delegate);
    return out;
}

std::vector<std::shared_ptr<TargetedTouchHandler>> TouchDispatcher::snapshot() const {
    return m_handlers;
}

Touch* TouchDispatcher::getTouch(int id) const {
    auto it = m_touches.find(id);
    return it == m_touches.end() ? nullptr : it->second.get();
}

void TouchDispatcher::touchBegan(int id, const Vec2& location) {
    // The location is returned by value, so it stays usable while the cancellation erases the old
    // touch from the map.
    if (m_touches.count(id))
        touchCancelled(id, m_touches[id]->getLocation());
    RefPtr<Touch> touch(new Touch(id, location));
    touch->release(); // the RefPtr holds the only reference
    // Stored before the offer, so getTouch already finds the touch from inside onTouchBegan.
    m_touches[id] = touch;
    for (const auto& h : snapshot()) {
        if (h->m_removed)
            continue;
        bool claimed;
        {
            DelegateGuard guard(h->m_delegate);
            claimed = h->m_delegate->onTouchBegan(touch);
        }
        // The delegate may have been removed during its own call; it then holds nothing.
        if (claimed && !h->m_removed) {
            h->claimTouch(touch);
            if (h->m_swallows)
                break;
        }
    }
}

void TouchDispatcher::deliver(Touch* touch, Phase phase) {
    for (const auto& h : snapshot()) {
        // Holding is checked when the handler's turn comes, not when the delivery starts. If a
        // scroll view cancels the touch in its own move call and claims it again, a map after it
        // no longer holds the touch and misses this move.
        if (h->m_removed || !h->holdsTouch(touch))
            continue;
        // Released before the callback, so a nested cancellation cannot reach this handler twice,
        // and a claim it makes during onTouchCancelled is not wiped out afterwards.
        if (phase != Phase::Moved)
            h->releaseTouch(touch);
        DelegateGuard guard(h->m_delegate);
        switch (phase) {
        case Phase::Moved:
            h->m_delegate->onTouchMoved(touch);
            break;
        case Phase::Ended:
            h->m_delegate->onTouchEnded(touch);
            break;
        case Phase::Cancelled:
            h->m_delegate->onTouchCancelled(touch);
            break;
        }
    }
}

void TouchDispatcher::touchMoved(int id, const Vec2& location) {
    auto it = m_touches.find(id);
    if (it == m_touches.end())
        return;
    // This reference keeps the touch alive if a callback ends it or resets the dispatcher during
    // the delivery.
    RefPtr<Touch> touch = it->second;
    touch->moveTo(location);
    deliver(touch, Phase::Moved);
}

void TouchDispatcher::touchEnded(int id, const Vec2& location) { finishTouch(id, location, Phase::Ended); }

void TouchDispatcher::touchCancelled(int id, const Vec2& location) { finishTouch(id, location, Phase::Cancelled); }

void TouchDispatcher::finishTouch(int id, const Vec2& location, Phase phase) {
    auto it = m_touches.find(id);
    if (it == m_touches.end())
        return;
    RefPtr<Touch> touch = it->second;
    // Erased before the delivery, so a callback may begin a new touch with the same id without
    // cancelling this one again.
    m_touches.erase(it);
    // An end at the same place leaves the previous location alone. After a move from (300, 305) to
    // (300, 330), ending at (300, 330) still reports (300, 305) as previous.
    if (touch->getLocation() != location)
        touch->moveTo(location);
    deliver(touch, phase);
}

void TouchDispatcher::cancelTouch(Touch* touch) {
    if (!touch)
        return;
    // The handlers' claims may be the last references to the touch, and the delivery drops them
    // one by one.
    RefPtr<Touch> keep(touch);
    deliver(touch, Phase::Cancelled);
}

void TouchDispatcher::cancelTouches(const std::vector<Touch*>& touches) {
    // All touches are retained before the first callback, which could otherwise free one that is
    // still waiting its turn. Null entries are skipped.
    std::vector<RefPtr<Touch>> keep(touches.begin(), touches.end());
    for (const auto& t : keep) {
        if (t)
            deliver(t, Phase::Cancelled);
    }
}

// Handlers are dropped before the touches, and nobody hears a cancellation.
void TouchDispatcher::reset() {
    removeAllDelegates();
    m_touches.clear();
}

} // namespace eng
