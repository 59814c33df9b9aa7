// Changes the target's opacity to a value over a duration.
#pragma once

#include "action/ActionInterval.h"

#include <cstdint>

namespace eng {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    FadeTo() = default;
    uint8_t m_to = 255;
    uint8_t m_from = 255;
};

} // namespace eng
