// Moves the target along a cubic Bézier curve whose control points and end are positions in
// the parent's space; it ends exactly at the end position.
#pragma once

#include "action/BezierBy.h"

namespace eng {

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierTo* clone() const override;

protected:
    BezierTo() = default;
};

} // namespace eng
