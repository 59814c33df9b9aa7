/*
 * Follows one finger at a time and turns its path into selecting and activating child items.
 * onTouchBegan claims the touch and stores its ID, and the later handlers ignore touches with
 * another ID. The selected item changes only through selectItem, which tells the old and the new
 * item, so their shown state keeps up. The menu stays registered with the dispatcher from the end
 * of its enter transition until onExit.
 */
#include "layout/Menu.h"

#include "input/Touch.h"
#include "input/TouchDispatcher.h"
#include "layout/MenuItem.h"

namespace eng {

bool isVisibleWithAncestors(const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible())
            return false;
    return true;
}

Menu* Menu::create() {
    auto* menu = new Menu();
    menu->autorelease();
    return menu;
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    Menu* menu = create();
    for (MenuItem* item : items)
        if (item)
            menu->addChild(item);
    return menu;
}

Menu::~Menu() {
    if (m_registered)
        TouchDispatcher::getInstance()->removeDelegate(this);
}

void Menu::setTouchPriority(int priority) {
    m_touchPriority = priority;
    if (m_registered)
        TouchDispatcher::getInstance()->setPriority(this, priority);
}

void Menu::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    // The flag keeps a repeated call from registering the menu twice.
    if (!m_registered && isRunning()) {
        TouchDispatcher::getInstance()->addTargetedDelegate(this, m_touchPriority, true);
        m_registered = true;
    }
}

void Menu::onExit() {
    if (m_registered) {
        TouchDispatcher::getInstance()->removeDelegate(this);
        m_registered = false;
    }
    // A menu leaving in the middle of a touch must drop the item and the ID; with an old ID kept,
    // onTouchBegan would refuse every touch after the menu comes back.
    selectItem(nullptr);
    m_touchId = -1;
    Node::onExit();
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    Vec2 local = convertToNodeSpace(touch->getLocation());
    const auto& children = getChildren();
    for (size_t i = children.size(); i-- > 0;) { // drawn last means on top
        auto* item = dynamic_cast<MenuItem*>(children[i].get());
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local))
            return item;
    }
    return nullptr;
}

void Menu::selectItem(MenuItem* item) {
    if (m_selectedItem.get() == item)
        return;
    if (m_selectedItem)
        m_selectedItem->unselected();
    m_selectedItem = item;
    if (item)
        item->selected();
}

bool Menu::onTouchBegan(Touch* touch) {
    if (m_touchId >= 0 || !m_enabled || !isRunning() || !isVisibleWithAncestors(this))
        return false;
    MenuItem* item = itemForTouch(touch);
    if (!item)
        return false;
    m_touchId = touch->getID();
    selectItem(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (touch->getID() != m_touchId)
        return;
    // Off the items this selects nothing, but the touch stays claimed, so sliding back onto an
    // item, or onto another one, selects it.
    selectItem(itemForTouch(touch));
}

void Menu::onTouchEnded(Touch* touch) {
    if (touch->getID() != m_touchId)
        return;
    // The touch is closed before the callback runs, since that may remove the menu or its items.
    // The local reference holds the item once selectItem lets go of it.
    m_touchId = -1;
    RefPtr<MenuItem> item = m_selectedItem;
    selectItem(nullptr);
    if (item && item == itemForTouch(touch))
        item->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
    if (touch->getID() != m_touchId)
        return;
    m_touchId = -1;
    selectItem(nullptr);
}

} // namespace eng
