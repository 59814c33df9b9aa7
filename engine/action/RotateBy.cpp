/*
 * Sets the rotation to the angle read at the start plus the fraction t of the turn, so an update
 * overwrites the last one and rounding errors don't add up.
 */
#include "action/RotateBy.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

namespace eng {

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->m_delta = deltaAngle;
    return autoreleased(a);
}

RotateBy* RotateBy::clone() const { return create(m_duration, m_delta); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}

} // namespace eng
