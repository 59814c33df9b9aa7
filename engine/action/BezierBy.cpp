/*
 * Moves a node along a cubic curve: starting records where the node is, and each update sets its
 * position outright to that start plus a curve point.
 */
#include "action/BezierBy.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

namespace eng {

namespace {
// The four weights sum to 1: t = 0.5 gives (a + 3b + 3c + d) / 8.
float bezier(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
} // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    auto* a = new BezierBy();
    a->initWithDuration(duration);
    a->m_config = config;
    return autoreleased(a);
}

BezierBy* BezierBy::clone() const { return create(m_duration, m_config); }

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
    // Working copy that a subclass may rewrite, while m_config stays as given for clone().
    m_relative = m_config;
}

Vec2 BezierBy::relativePoint(float t) const {
    return {bezier(0, m_relative.controlPoint_1.x, m_relative.controlPoint_2.x, m_relative.endPosition.x, t),
            bezier(0, m_relative.controlPoint_1.y, m_relative.controlPoint_2.y, m_relative.endPosition.y, t)};
}

void BezierBy::update(float t) {
    if (!m_target) return;
    m_target->setPosition(t == 1.0f ? m_start + m_relative.endPosition : m_start + relativePoint(t));
}

} // namespace eng
