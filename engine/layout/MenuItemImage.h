// A menu item showing pictures: normal, selected and disabled, each an image file or "#frame"
// (see MenuItemSprite for how the states show).
#pragma once

#include "layout/MenuItemSprite.h"

#include <string>

namespace eng {

class MenuItemImage : public MenuItemSprite {
  public:
    // An item with no picture yet.
    static MenuItemImage* create();
    // nullptr when the normal picture cannot be found; missing others are left out.
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled = "", MenuCallback callback = nullptr);

    // False when the picture cannot be found (the state then keeps its old picture).
    bool setNormalImageName(const std::string& ref);
    bool setSelectedImageName(const std::string& ref);
    bool setDisabledImageName(const std::string& ref);

  protected:
    MenuItemImage() = default;
};

} // namespace eng
