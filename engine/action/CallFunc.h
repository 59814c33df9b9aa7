// Calls a function once, as an instant action (inside a sequence: when the part before it ends).
#pragma once

#include "action/ActionInstant.h"

#include <functional>
#include <utility>

namespace eng {

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;
    CallFunc* clone() const override { return create(m_fn); }

protected:
    CallFunc() = default;
    explicit CallFunc(std::function<void()>&& fn) : m_fn(std::move(fn)) {}

private:
    std::function<void()> m_fn;
};

} // namespace eng
