// An action that happens at once, on its first step. Derived actions override update(t)
// (called once, with t = 1).
#pragma once

#include "action/FiniteTimeAction.h"

namespace eng {

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return m_done; }
    void advanceTo(double time) override;
    double getElapsedTime() const override { return 0; }
    double getTimeToNextEvent() const override { return 0; }

    ActionInstant* clone() const override { return nullptr; }

protected:
    ActionInstant() = default;

private:
    bool m_done = false;
};

} // namespace eng
