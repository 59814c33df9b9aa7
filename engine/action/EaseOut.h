// Easing that ends slowly: progress t becomes t^(1/rate).
#pragma once

#include "action/ActionEase.h"

namespace eng {

class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;

protected:
    EaseOut() = default;
    float ease(float t) const override;

private:
    float m_rate = 1;
};

} // namespace eng
