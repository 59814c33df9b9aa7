/*
 * Turns factors into end scales when the action starts and leaves the interpolation to the base
 * class.
 */
#include "action/ScaleBy.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

namespace eng {

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleBy();
    a->initWithDuration(duration);
    a->m_factorX = scaleX;
    a->m_factorY = scaleY;
    return autoreleased(a);
}

ScaleBy* ScaleBy::clone() const { return create(m_duration, m_factorX, m_factorY); }

void ScaleBy::startWithTarget(Node* target) {
    // The ends must be set before the base call, which derives its deltas from them. Scale 2 with
    // factor 1.5 ends at 3.
    m_endX = target->getScaleX() * m_factorX;
    m_endY = target->getScaleY() * m_factorY;
    ScaleTo::startWithTarget(target);
}

} // namespace eng
