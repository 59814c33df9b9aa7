// Fades the target out to opacity 0.
#pragma once

#include "action/FadeTo.h"

namespace eng {

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override { return create(m_duration); }

protected:
    FadeOut() = default;
};

} // namespace eng
