/*
 * Interpolates between two percentages fixed at creation, so the timer's own value at the start is
 * ignored.
 */
#include "action/ProgressFromTo.h"

#include "base/Log.h"
#include "scene/ProgressTimer.h"

namespace eng {

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    auto* action = new ProgressFromTo();
    action->initWithDuration(duration);
    action->m_from = fromPercent;
    action->m_to = toPercent;
    action->autorelease();
    return action;
}

void ProgressFromTo::update(float t) {
    auto* timer = dynamic_cast<ProgressTimer*>(getTarget());
    ENG_ASSERT(timer != nullptr, "ProgressFromTo runs on a ProgressTimer");
    // From 20 to 80, t = 0.5 gives 50; a null or other kind of target is left alone.
    if (timer) timer->setPercentage(m_from + (m_to - m_from) * t);
}

} // namespace eng
