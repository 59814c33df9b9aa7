/*
 * Passes start, stop and eased progress on to an inner action, whose duration the wrapper takes
 * over.
 */
#include "action/ActionEase.h"

#include "base/Log.h"

namespace eng {

bool ActionEase::initWithAction(ActionInterval* inner) {
    ENG_ASSERT(inner != nullptr, "ActionEase: inner action is null");
    if (!inner) return false;
    m_inner = inner;
    return initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    // Without a target the inner action was never started or has already been stopped.
    if (m_target) m_inner->stop();
    ActionInterval::stop();
}

// The end bypasses the curve, so rounding in ease() cannot keep the inner action from reaching
// exactly 1.
void ActionEase::update(float t) { m_inner->update(t >= 1.0f ? 1.0f : ease(t)); }

} // namespace eng
