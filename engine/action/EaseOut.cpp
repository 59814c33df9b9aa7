/*
 * Bends an inner action's progress by the inverse power.
 */
#include "action/EaseOut.h"

#include "action/ActionFactory.h"

#include <cmath>

namespace eng {

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    auto* a = new EaseOut();
    // A positive rate also keeps ease() from dividing by zero.
    bool ok = a->initWithAction(action) && rate > 0;
    a->m_rate = rate;
    return autoreleased(a, ok);
}

EaseOut* EaseOut::clone() const {
    ActionInterval* copy = m_inner->clone();
    return copy ? create(copy, m_rate) : nullptr;
}

// With rate 2, 0.25 becomes 0.5.
float EaseOut::ease(float t) const { return std::pow(t, 1.0f / m_rate); }

} // namespace eng
