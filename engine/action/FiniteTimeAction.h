// An action with a known duration. Besides the frame-by-frame step, a finite action can be
// brought to a given time since its start (advanceTo), which is how sequences, spawns and
// repeats drive their parts with exact times.
#pragma once

#include "action/Action.h"

namespace eng {

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }

    bool isFinite() const override { return true; }
    // Brings the action to `time` seconds after its start (clamped to its duration).
    virtual void advanceTo(double time) = 0;
    // Seconds since the start.
    virtual double getElapsedTime() const = 0;

    FiniteTimeAction* clone() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;
    explicit FiniteTimeAction(Kind kind) : Action(kind) {}
    float m_duration = 0;
};

} // namespace eng
