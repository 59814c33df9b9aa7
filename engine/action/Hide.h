// Makes the target invisible, as an instant action.
#pragma once

#include "action/ActionInstant.h"

namespace eng {

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override { return create(); }

protected:
    Hide() = default;
};

} // namespace eng
