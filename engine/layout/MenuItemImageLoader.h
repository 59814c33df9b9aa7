// Loader of "MenuItemImage": a menu item with pictures. Properties: "normal" (required),
// "selected", "disabled" (each a file or "#frame"; a missing one is logged and left out),
// and those of "MenuItem": "enabled", "callback", "callbackOf".
#pragma once

#include "layout/MenuItemLoader.h"

namespace eng {

class MenuItemImageLoader : public MenuItemLoader {
  public:
    static MenuItemImageLoader* create();
    MenuItemImageLoader() = default;

    Node* createNode(Node* parent, LayoutReader* reader) override;
    bool onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                           LayoutReader* reader) override;
};

} // namespace eng
