/*
 * Moves a node's x and y scale in a straight line from the values found at the start to fixed end
 * values.
 */
#include "action/ScaleTo.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

namespace eng {

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo;
    a->initWithDuration(duration);
    a->m_endX = scaleX;
    a->m_endY = scaleY;
    return autoreleased(a);
}

ScaleTo* ScaleTo::clone() const { return create(m_duration, m_endX, m_endY); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start, not at creation: from scale 1 to 3 the delta is 2, so t = 0.25 gives 1.5.
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    m_deltaX = m_endX - m_startX;
    m_deltaY = m_endY - m_startY;
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    // Sets the end values outright, as start plus delta can miss them by a rounding error.
    if (t == 1.0f) {
        m_target->setScaleX(m_endX);
        m_target->setScaleY(m_endY);
    } else {
        m_target->setScaleX(m_startX + m_deltaX * t);
        m_target->setScaleY(m_startY + m_deltaY * t);
    }
}

} // namespace eng
