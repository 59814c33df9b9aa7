// Calls a function with the action's target once, as an instant action.
#pragma once

#include "action/ActionInstant.h"

#include <functional>
#include <utility>

namespace eng {

class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    void update(float t) override;
    CallFuncN* clone() const override { return create(m_fn); }

protected:
    CallFuncN() = default;
    explicit CallFuncN(std::function<void(Node*)>&& fn) : m_fn(std::move(fn)) {}

private:
    std::function<void(Node*)> m_fn;
};

} // namespace eng
