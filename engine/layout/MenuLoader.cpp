/*
 * Makes Menu nodes and sets their enabled flag and touch priority, after the base class has
 * applied its own part.
 */
#include "layout/MenuLoader.h"

#include "base/Log.h"
#include "layout/LayoutDocument.h"
#include "layout/LayoutReader.h"
#include "layout/Menu.h"

namespace eng {

MenuLoader* MenuLoader::create() {
    auto* l = new MenuLoader();
    l->autorelease();
    return l;
}

Node* MenuLoader::createNode(Node*, LayoutReader*) {
    return Menu::create();
}

bool MenuLoader::onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                                   LayoutReader* reader) {
    if (!NodeLoader::onApplyProperties(node, spec, parentSize, reader))
        return false;
    auto* menu = dynamic_cast<Menu*>(node);
    ENG_ASSERT(menu != nullptr, "MenuLoader: the loader made no Menu");
    if (!menu)
        return true;
    bool enabled = true;
    int priority = Menu::DEFAULT_TOUCH_PRIORITY;
    // Both values are read before either is applied, so a wrong type leaves the menu unchanged.
    // Absent ones keep the defaults above.
    if (!reader->optionalBool(spec, "enabled", enabled) ||
        !reader->optionalInt(spec, "touchPriority", priority))
        return false;
    menu->setEnabled(enabled);
    // On a menu not yet registered this only stores the number, which is handed to the dispatcher
    // at registration.
    menu->setTouchPriority(priority);
    return true;
}

} // namespace eng
