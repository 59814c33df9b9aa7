/*
 * Same curve as its base, but from absolute points, turned into offsets on each start.
 */
#include "action/BezierTo.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

namespace eng {

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* a = new BezierTo();
    a->initWithDuration(duration);
    a->m_config = config;
    return autoreleased(a);
}

BezierTo* BezierTo::clone() const { return create(m_duration, m_config); }

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // Needs m_start, so the base call comes first; m_config stays absolute for clones and
    // restarts.
    m_relative.controlPoint_1 = m_config.controlPoint_1 - m_start;
    m_relative.controlPoint_2 = m_config.controlPoint_2 - m_start;
    m_relative.endPosition = m_config.endPosition - m_start;
}

void BezierTo::update(float t) {
    if (!m_target) return;
    // Adding the offset back to m_start could round, so the stored end is used.
    m_target->setPosition(t == 1.0f ? m_config.endPosition : m_start + relativePoint(t));
}

} // namespace eng
