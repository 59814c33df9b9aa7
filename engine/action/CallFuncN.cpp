/*
 * Passes the action's target to a stored function; without either one, nothing is called.
 */
#include "action/CallFuncN.h"

#include "action/ActionFactory.h"

namespace eng {

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN(std::move(fn));
    return autoreleased(a);
}

void CallFuncN::update(float /*t*/) {
    if (m_fn && m_target) m_fn(m_target);
}

} // namespace eng
