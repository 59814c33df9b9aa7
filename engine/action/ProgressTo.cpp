/*
 * Reads the timer's percentage on start and interpolates from there to m_to.
 */
#include "action/ProgressTo.h"

#include "base/Log.h"
#include "scene/ProgressTimer.h"

namespace eng {

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* action = new ProgressTo();
    action->initWithDuration(duration);
    action->m_to = percent;
    action->autorelease();
    return action;
}

// A timer at 100 sent to 60 climbs from 0 to 60 instead of falling, while one sent to 0 still runs
// down from 100.
void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    ENG_ASSERT(timer != nullptr, "ProgressTo runs on a ProgressTimer");
    m_from = timer ? timer->getPercentage() : 0;
    // A full timer counting up again starts from empty.
    if (m_from >= 100 && m_to > 0) m_from = 0;
}

void ProgressTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(getTarget())) timer->setPercentage(m_from + (m_to - m_from) * t);
}

} // namespace eng
