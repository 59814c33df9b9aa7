/*
 * Builds the pictures of a menu item from their names: each setter makes a sprite and passes it to
 * the matching MenuItemSprite setter, or changes nothing when no sprite was made.
 */
#include "layout/MenuItemImage.h"

#include "layout/LayoutImages.h"
#include "scene/Sprite.h"

namespace eng {

MenuItemImage* MenuItemImage::create() {
    return initAndAutorelease(new MenuItemImage());
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, MenuCallback callback) {
    MenuItemImage* item = create();
    // Only the normal picture is required, as the item takes its size from it. The results of the
    // other two setters are ignored, so their states fall back to the normal picture.
    if (!item || !item->setNormalImageName(normal))
        return nullptr;
    if (!selected.empty())
        item->setSelectedImageName(selected);
    if (!disabled.empty())
        item->setDisabledImageName(disabled);
    item->setCallback(std::move(callback));
    return item;
}

bool MenuItemImage::setNormalImageName(const std::string& ref) {
    Sprite* s = createLayoutSprite(ref);
    if (s)
        setNormalImage(s);
    return s != nullptr;
}

bool MenuItemImage::setSelectedImageName(const std::string& ref) {
    Sprite* s = createLayoutSprite(ref);
    if (s)
        setSelectedImage(s);
    return s != nullptr;
}

bool MenuItemImage::setDisabledImageName(const std::string& ref) {
    Sprite* s = createLayoutSprite(ref);
    if (s)
        setDisabledImage(s);
    return s != nullptr;
}

} // namespace eng
