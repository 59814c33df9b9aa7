/*
 * Holds up to three child nodes, one per state, and shows at most one of them. Every change of an
 * image or a state ends in updateImagesVisibility, which chooses again from the current flags, so
 * images and states may be set in any order.
 */
#include "layout/MenuItemSprite.h"

namespace eng {

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, MenuCallback callback) {
    auto* item = initAndAutorelease(new MenuItemSprite());
    if (!item)
        return nullptr;
    item->setCallback(std::move(callback));
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    return item;
}

void MenuItemSprite::replaceImage(RefPtr<Node>& slot, Node* image) {
    // Without this test, setting the same node again would remove it with cleanup and add it back.
    if (slot.get() == image)
        return;
    if (slot)
        removeChild(slot.get(), true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image);
    }
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(m_normal, image);
    // The size is copied only here; clearing the normal image keeps the old size.
    if (image)
        setContentSize(image->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(m_selectedImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(m_disabled, image);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // Disabled goes before selected: a disabled item that is still selected shows its disabled
    // image, or the normal one if it has none. Without a normal image to fall back on, nothing is
    // shown.
    Node* shown = m_normal.get();
    if (!isEnabled() && m_disabled)
        shown = m_disabled.get();
    else if (isEnabled() && isSelected() && m_selectedImage)
        shown = m_selectedImage.get();
    for (Node* image : {m_normal.get(), m_selectedImage.get(), m_disabled.get()})
        if (image)
            image->setVisible(image == shown);
}

} // namespace eng
