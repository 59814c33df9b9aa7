/*
 * Makes plain menu items and applies the enabled flag and the callback. Loaders derived from this
 * one get both by calling its onApplyProperties from their own.
 */
#include "layout/MenuItemLoader.h"

#include "base/Log.h"
#include "layout/LayoutDocument.h"
#include "layout/LayoutReader.h"
#include "layout/MenuItem.h"

namespace eng {

MenuItemLoader* MenuItemLoader::create() {
    auto* l = new MenuItemLoader();
    l->autorelease();
    return l;
}

Node* MenuItemLoader::createNode(Node*, LayoutReader*) {
    return MenuItem::create();
}

bool MenuItemLoader::onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                                       LayoutReader* reader) {
    if (!NodeLoader::onApplyProperties(node, spec, parentSize, reader))
        return false;
    auto* item = dynamic_cast<MenuItem*>(node);
    ENG_ASSERT(item != nullptr, "MenuItemLoader: the loader made no MenuItem");
    if (!item)
        return true;
    // Stays true when the property is absent, so items are enabled by default.
    bool enabled = true;
    if (!reader->optionalBool(spec, "enabled", enabled))
        return false;
    item->setEnabled(enabled);
    // The result may be empty; the item can then still be selected, but activate does nothing.
    item->setCallback(reader->resolveMenuCallback(spec));
    return true;
}

} // namespace eng
