// An action that runs for a duration. Derived actions override update(t) (t runs from 0 to 1
// and is exactly 1 on the last step) and usually startWithTarget to read the target's
// starting state; clone() is optional. Actions made of parts override applyTime instead.
//
// The step, the end test and advanceTo are final and inline: the action manager and the
// groups step intervals by the million and call them without a virtual call.
#pragma once

#include "action/FiniteTimeAction.h"

#include <algorithm>

namespace eng {

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration) {
        m_duration = std::max(0.0f, duration);
        return true;
    }

    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        m_elapsed = 0;
    }
    void step(float dt) final { advanceTo(m_elapsed + std::max(0.0f, dt)); }
    bool isDone() const final { return m_elapsed + TIME_EPSILON >= m_duration; }
    void advanceTo(double time) final {
        m_elapsed = elapsedAt(time, m_duration);
        applyTime(m_elapsed);
    }
    double getElapsedTime() const override { return m_elapsed; }
    double getTimeToNextEvent() const override;
    float getElapsed() const { return static_cast<float>(m_elapsed); }

    ActionInterval* clone() const override { return nullptr; }

protected:
    ActionInterval() : FiniteTimeAction(Kind::Interval) {}
    // The fraction of the duration that `time` represents, snapped to 1 at the end.
    double fractionAt(double time) const { return fractionAt(time, m_duration); }
    // The same two rules for a part of `duration` seconds that is not an action of its own:
    // the elapsed time `time` is held to (snapped to the end within the tolerance), and the
    // fraction of the duration an elapsed time represents.
    static double elapsedAt(double time, float duration) {
        if (time + TIME_EPSILON >= duration) return duration;
        return std::min(std::max(time, 0.0), static_cast<double>(duration));
    }
    static double fractionAt(double time, float duration) {
        if (duration <= 0 || time + TIME_EPSILON >= duration) return 1.0;
        return std::max(0.0, time / duration);
    }
    // Applies the state at `time` seconds; the default calls update with the fraction.
    virtual void applyTime(double time);

    double m_elapsed = 0;
};

} // namespace eng
