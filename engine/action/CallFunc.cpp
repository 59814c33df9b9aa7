/*
 * Wraps a function as an instant action; an empty function is simply skipped.
 */
#include "action/CallFunc.h"

#include "action/ActionFactory.h"

namespace eng {

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc(std::move(fn));
    return autoreleased(a);
}

void CallFunc::update(float /*t*/) {
    if (m_fn) m_fn();
}

} // namespace eng
