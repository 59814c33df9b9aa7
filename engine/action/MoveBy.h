// Moves the target by a distance over a duration (the start is where it is when it starts).
// Moves set the position outright on every step: of two moves on one node the later wins.
#pragma once

#include "action/ActionInterval.h"
#include "base/Types.h"

namespace eng {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;

protected:
    MoveBy() = default;
    Vec2 m_delta;
    Vec2 m_start;
};

} // namespace eng
