// Runs an action a number of times in a row; overshooting time flows into the next round.
#pragma once

#include "action/ActionInterval.h"
#include "base/RefPtr.h"

namespace eng {

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    double getTimeToNextEvent() const override;
    Repeat* clone() const override;

    FiniteTimeAction* getInnerAction() const { return m_inner.get(); }

protected:
    Repeat() = default;
    void applyTime(double time) override;

private:
    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_times = 0;
    unsigned m_count = 0;
};

} // namespace eng
