// Does nothing for a duration (a pause inside a sequence).
#pragma once

#include "action/ActionInterval.h"

namespace eng {

class DelayTime final : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override { return create(m_duration); }

protected:
    DelayTime() = default;
    // Nothing to show at any time: not even the fraction is worked out.
    void applyTime(double /*time*/) override {}
};

} // namespace eng
