// Puts the target at a position, as an instant action.
#pragma once

#include "action/ActionInstant.h"
#include "base/Types.h"

namespace eng {

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;
    Place* clone() const override { return create(m_position); }

protected:
    Place() = default;

private:
    Vec2 m_position;
};

} // namespace eng
