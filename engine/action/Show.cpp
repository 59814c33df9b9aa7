/*
 * Sets the visibility on update, whatever the progress value, if there is a target.
 */
#include "action/Show.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

namespace eng {

Show* Show::create() { return autoreleased(new Show()); }

void Show::update(float /*t*/) {
    if (m_target) m_target->setVisible(true);
}

} // namespace eng
