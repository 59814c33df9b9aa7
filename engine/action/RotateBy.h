// Turns the target by an angle (degrees, clockwise) over a duration.
#pragma once

#include "action/ActionInterval.h"

namespace eng {

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;

protected:
    RotateBy() = default;
    float m_delta = 0;
    float m_start = 0;
};

} // namespace eng
