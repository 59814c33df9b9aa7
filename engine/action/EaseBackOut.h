// Easing that overshoots the end a little and settles back onto it.
#pragma once

#include "action/ActionEase.h"

namespace eng {

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    EaseBackOut* clone() const override;

protected:
    EaseBackOut() = default;
    float ease(float t) const override;
};

} // namespace eng
