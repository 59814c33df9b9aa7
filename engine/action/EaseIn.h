// Easing that starts slowly: progress t becomes t^rate.
#pragma once

#include "action/ActionEase.h"

namespace eng {

class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;

protected:
    EaseIn() = default;
    float ease(float t) const override;

private:
    float m_rate = 1;
};

} // namespace eng
