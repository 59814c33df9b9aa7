/*
 * Switches off the target's visibility when it fires; without a target it does nothing.
 */
#include "action/Hide.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

namespace eng {

Hide* Hide::create() { return autoreleased(new Hide()); }

void Hide::update(float /*t*/) {
    if (m_target) m_target->setVisible(false);
}

} // namespace eng
