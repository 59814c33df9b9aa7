/*
 * Blends linearly from the opacity read at the start to m_to.
 */
#include "action/FadeTo.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->m_to = opacity;
    return autoreleased(a);
}

FadeTo* FadeTo::clone() const { return create(m_duration, m_to); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!m_target) return;
    // An easing may pass t above 1 or below 0; unclamped, a value of 260 would wrap to 4 in the
    // uint8_t cast.
    float value = m_from + (static_cast<float>(m_to) - m_from) * std::min(1.0f, std::max(0.0f, t));
    m_target->setOpacity(static_cast<uint8_t>(std::lround(value)));
}

} // namespace eng
