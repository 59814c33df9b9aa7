/*
 * Makes the stored call with its stored value and copies the action, target included.
 */
#include "gamelayer/CallFuncInt.h"

void CallFuncInt::update(float /*t*/) {
    if (m_call)
        m_call(m_value);
}

CallFuncInt* CallFuncInt::clone() const {
    auto* copy = new CallFuncInt();
    copy->m_object = m_object;
    copy->m_call = m_call;
    copy->m_value = m_value;
    copy->autorelease();
    return copy;
}
