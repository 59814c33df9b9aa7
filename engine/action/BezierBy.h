// Moves the target along a cubic Bézier curve. For BezierBy the control points and the end
// are relative to the start; the curve starts where the target is.
#pragma once

#include "action/ActionInterval.h"
#include "base/Types.h"

namespace eng {

struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override;

protected:
    BezierBy() = default;
    // The curve point at t relative to the start (control points relative too).
    Vec2 relativePoint(float t) const;

    BezierConfig m_config;
    BezierConfig m_relative;
    Vec2 m_start;
};

} // namespace eng
