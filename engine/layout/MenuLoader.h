// Loader of "Menu": the container of menu items. Properties: "enabled", "touchPriority".
#pragma once

#include "layout/NodeLoader.h"

namespace eng {

class MenuLoader : public NodeLoader {
  public:
    static MenuLoader* create();
    MenuLoader() = default;

    Node* createNode(Node* parent, LayoutReader* reader) override;
    bool onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                           LayoutReader* reader) override;
};

} // namespace eng
