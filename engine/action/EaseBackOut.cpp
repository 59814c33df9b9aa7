/*
 * Reshapes an inner action's progress with a cubic that passes 1 before returning to it.
 */
#include "action/EaseBackOut.h"

#include "action/ActionFactory.h"

namespace eng {

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    auto* a = new EaseBackOut();
    bool ok = a->initWithAction(action);
    return autoreleased(a, ok);
}

EaseBackOut* EaseBackOut::clone() const {
    ActionInterval* copy = m_inner->clone();
    return copy ? create(copy) : nullptr;
}

float EaseBackOut::ease(float t) const {
    const float overshoot = 1.70158f;
    float u = t - 1;
    // t = 0 gives 0 and t = 1 gives 1; t = 0.5 already gives about 1.088.
    return u * u * ((overshoot + 1) * u + overshoot) + 1;
}

} // namespace eng
