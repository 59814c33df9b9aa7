// The root of a screen's node tree. A scene fills the design area: its content size is the
// director's design size, with the anchor point at (0, 0).
#pragma once

#include "scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();

protected:
    Scene() = default;
    bool init() override;
};

} // namespace eng
