// Removes the target from its parent, as an instant action. With cleanup (the default) the
// target's actions stop, including the sequence this action may be part of.
#pragma once

#include "action/ActionInstant.h"

namespace eng {

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;
    RemoveSelf* clone() const override { return create(m_cleanup); }

protected:
    RemoveSelf() = default;

private:
    bool m_cleanup = true;
};

} // namespace eng
