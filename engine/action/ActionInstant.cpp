/*
 * Clears the done flag on each start, so a restarted instant action fires again.
 */
#include "action/ActionInstant.h"

namespace eng {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

} // namespace eng
