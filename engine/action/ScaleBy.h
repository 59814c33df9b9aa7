// Multiplies the target's scale by the given factors over a duration.
#pragma once

#include "action/ScaleTo.h"

namespace eng {

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;

protected:
    ScaleBy() = default;
    float m_factorX = 1, m_factorY = 1;
};

} // namespace eng
