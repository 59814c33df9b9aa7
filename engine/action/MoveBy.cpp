/*
 * Records the node's position on start, then sets start plus a share of the delta on each update.
 */
#include "action/MoveBy.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

namespace eng {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->m_delta = delta;
    return autoreleased(a);
}

MoveBy* MoveBy::clone() const { return create(m_duration, m_delta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void MoveBy::update(float t) {
    if (!m_target) return;
    // t is not clamped: an eased 1.1 with a delta of 100 lands at 110.
    m_target->setPosition(t == 1.0f ? m_start + m_delta : m_start + m_delta * t);
}

} // namespace eng
