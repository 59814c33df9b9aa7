// Runs a progress timer's percentage from one value to another over a duration.
#pragma once

#include "action/ActionInterval.h"

namespace eng {

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    void update(float t) override;
    ProgressFromTo* clone() const override { return create(getDuration(), m_from, m_to); }

protected:
    ProgressFromTo() = default;
    float m_from = 0;
    float m_to = 0;
};

} // namespace eng
