/*
 * Works out a signed turn when the action starts and leaves the interpolation to the base class.
 */
#include "action/RotateTo.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

#include <cmath>

namespace eng {

RotateTo* RotateTo::create(float duration, float angle) {
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->m_angle = angle;
    return autoreleased(a);
}

RotateTo* RotateTo::clone() const { return create(m_duration, m_angle); }

void RotateTo::startWithTarget(Node* target) {
    RotateBy::startWithTarget(target);
    // Needs m_start from the base call. From 350 to 10 the difference is -340, which becomes +20.
    float delta = std::fmod(m_angle - m_start, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    m_delta = delta;
}

} // namespace eng
