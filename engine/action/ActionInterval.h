// An action that runs for a duration. Derived actions override update(t) (t runs from 0 to 1
// and is exactly 1 on the last step) and usually startWithTarget to read the target's
// starting state; clone() is optional.
#pragma once

#include "action/FiniteTimeAction.h"

namespace eng {

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void advanceTo(double time) override;
    double getElapsedTime() const override { return m_elapsed; }
    double getTimeToNextEvent() const override;
    float getElapsed() const { return static_cast<float>(m_elapsed); }

    ActionInterval* clone() const override { return nullptr; }

protected:
    ActionInterval() = default;
    // The fraction of the duration that `time` represents, snapped to 1 at the end.
    double fractionAt(double time) const { return fractionAt(time, m_duration); }
    // The same two rules for a part of `duration` seconds that is not an action of its own:
    // the elapsed time `time` is held to (snapped to the end within the tolerance), and the
    // fraction of the duration an elapsed time represents.
    static double elapsedAt(double time, float duration);
    static double fractionAt(double time, float duration);
    // Applies the state at `time` seconds; the default calls update with the fraction.
    virtual void applyTime(double time);

    double m_elapsed = 0;
};

} // namespace eng
