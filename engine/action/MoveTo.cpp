/*
 * Moves a node in a straight line to a fixed end position.
 */
#include "action/MoveTo.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

namespace eng {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo;
    a->initWithDuration(duration);
    a->m_end = position;
    return autoreleased(a);
}

MoveTo* MoveTo::clone() const { return create(m_duration, m_end); }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs m_start, so the base start runs first.
    m_delta = m_end - m_start;
}

void MoveTo::update(float t) {
    if (!m_target) return;
    // At 1 m_end itself is set, as m_start + m_delta may round differently.
    m_target->setPosition(t == 1.0f ? m_end : m_start + m_delta * t);
}

} // namespace eng
