/*
 * Bends an inner action's progress by a power curve; clone() gives null if the inner action cannot
 * be copied.
 */
#include "action/EaseIn.h"

#include "action/ActionFactory.h"

#include <cmath>

namespace eng {

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    auto* a = new EaseIn();
    bool ok = a->initWithAction(action) && rate > 0;
    a->m_rate = rate;
    return autoreleased(a, ok);
}

EaseIn* EaseIn::clone() const {
    ActionInterval* copy = m_inner->clone();
    return copy ? create(copy, m_rate) : nullptr;
}

// With rate 2, 0.5 becomes 0.25.
float EaseIn::ease(float t) const { return std::pow(t, m_rate); }

} // namespace eng
