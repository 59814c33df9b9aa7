// Fades the target to full opacity.
#pragma once

#include "action/FadeTo.h"

namespace eng {

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override { return create(m_duration); }

protected:
    FadeIn() = default;
};

} // namespace eng
