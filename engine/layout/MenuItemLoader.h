// Loader of "MenuItem": an invisible tappable area of the given "size" inside a Menu.
// Properties: "enabled", "callback" (a menu callback name), "callbackOf" ("root" or "owner").
#pragma once

#include "layout/NodeLoader.h"

namespace eng {

class MenuItemLoader : public NodeLoader {
  public:
    static MenuItemLoader* create();
    MenuItemLoader() = default;

    Node* createNode(Node* parent, LayoutReader* reader) override;
    bool onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                           LayoutReader* reader) override;
};

} // namespace eng
