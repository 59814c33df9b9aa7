// Moves the target to a position over a duration; it ends exactly there.
#pragma once

#include "action/MoveBy.h"

namespace eng {

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;

protected:
    MoveTo() = default;
    Vec2 m_end;
};

} // namespace eng
