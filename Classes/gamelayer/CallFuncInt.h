// An instant action that calls a member function of its target with one int argument, once.
// The board code uses it for delayed calls such as setUnStableFlag(false) after a flight,
// setVisible(true) when a replacement piece is revealed, or JellySprite::setIsNeedRemove(true).
// The target is retained until the action is destroyed, so a delayed call never reaches a
// freed object.
#pragma once

#include "action/ActionInstant.h"
#include "base/Ref.h"
#include "base/RefPtr.h"

#include <functional>
#include <type_traits>

class CallFuncInt : public eng::ActionInstant {
  public:
    // target->member(value) when the action runs; nullptr without a target or member.
    // Members taking an int, or a type an int converts to (bool), are accepted.
    template <typename T, typename Arg>
    static CallFuncInt* create(T* target, void (T::*member)(Arg), int value) {
        static_assert(std::is_base_of<eng::Ref, T>::value, "the target of a CallFuncInt is a Ref");
        if (!target || !member)
            return nullptr;
        auto* action = new CallFuncInt();
        action->m_object = target;
        action->m_call = [target, member](int v) { (target->*member)(static_cast<Arg>(v)); };
        action->m_value = value;
        action->autorelease();
        return action;
    }

    void update(float t) override;
    // A copy with the same target, member and value.
    CallFuncInt* clone() const override;

    eng::Ref* getTargetObject() const { return m_object.get(); }
    int getValue() const { return m_value; }

  private:
    CallFuncInt() = default;

    eng::RefPtr<eng::Ref> m_object;
    std::function<void(int)> m_call;
    int m_value = 0;
};
