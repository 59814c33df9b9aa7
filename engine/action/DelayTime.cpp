/*
 * Builds an autoreleased interval action that only lets its duration pass.
 */
#include "action/DelayTime.h"

#include "action/ActionFactory.h"

namespace eng {

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime;
    a->initWithDuration(duration);
    return autoreleased(a);
}

} // namespace eng
