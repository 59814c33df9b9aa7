// Runs a progress timer's percentage to a value over a duration.
#pragma once

#include "action/ActionInterval.h"

namespace eng {

class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressTo* clone() const override { return create(getDuration(), m_to); }

protected:
    ProgressTo() = default;
    float m_from = 0;
    float m_to = 0;
};

} // namespace eng
