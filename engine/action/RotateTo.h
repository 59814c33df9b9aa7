// Turns the target to an angle (degrees, clockwise) over a duration, the short way round:
// the turn is never more than 180 degrees, so the final rotation may differ from the angle
// asked for by a multiple of 360.
#pragma once

#include "action/RotateBy.h"

namespace eng {

class RotateTo : public RotateBy {
public:
    static RotateTo* create(float duration, float angle);
    void startWithTarget(Node* target) override;
    RotateTo* clone() const override;

protected:
    RotateTo() = default;
    float m_angle = 0;
};

} // namespace eng
