#include "action/Action.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    m_originalTarget = target;
    m_target = target;
}

void Action::stop() { m_target = nullptr; }

void Action::step(float /*dt*/) {}

} // namespace eng
