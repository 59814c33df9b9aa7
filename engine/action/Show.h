// Makes the target visible, as an instant action.
#pragma once

#include "action/ActionInstant.h"

namespace eng {

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override { return create(); }

protected:
    Show() = default;
};

} // namespace eng
