/*
 * Sets the stored position in one go when it fires, wherever the target was; without a target it
 * does nothing.
 */
#include "action/Place.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

namespace eng {

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->m_position = position;
    return autoreleased(a);
}

void Place::update(float /*t*/) {
    if (m_target) m_target->setPosition(m_position);
}

} // namespace eng
