#include "layout/MenuItem.h"

namespace eng {

MenuItem* MenuItem::create(MenuCallback callback) {
    auto* item = initAndAutorelease(new MenuItem());
    if (item)
        item->m_callback = std::move(callback);
    return item;
}

bool MenuItem::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void MenuItem::activate() {
    if (!m_enabled || !m_callback)
        return;
    // The callback may remove the item (a dialog closing itself): keep both alive meanwhile.
    RefPtr<MenuItem> keep(this);
    MenuCallback callback = m_callback;
    callback(this);
}

} // namespace eng
