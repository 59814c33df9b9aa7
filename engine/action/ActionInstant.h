// An action that happens at once, on its first step. Derived actions override update(t)
// (called once, with t = 1).
//
// The step, the end test and advanceTo are final and inline, so that the action manager and
// the groups call them without a virtual call.
#pragma once

#include "action/FiniteTimeAction.h"

namespace eng {

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        m_done = false;
    }
    void step(float /*dt*/) final { advanceTo(0); }
    bool isDone() const final { return m_done; }
    void advanceTo(double /*time*/) final {
        if (m_done) return;
        m_done = true;
        update(1.0f);
    }
    double getElapsedTime() const override { return 0; }
    double getTimeToNextEvent() const override { return 0; }

    ActionInstant* clone() const override { return nullptr; }

protected:
    ActionInstant() : FiniteTimeAction(Kind::Instant) {}

private:
    bool m_done = false;
};

} // namespace eng
