// A tappable entry of a Menu. The menu selects the item under a finger that comes down on
// it, keeps it selected while the finger stays on it, and activates it (calls its callback
// with the item as sender) when the finger is lifted on it. A disabled or invisible item
// is never selected.
#pragma once

#include "layout/SelectorResolver.h"
#include "scene/Node.h"

namespace eng {

class MenuItem : public Node {
  public:
    static MenuItem* create(MenuCallback callback = nullptr);

    void setCallback(MenuCallback callback) { m_callback = std::move(callback); }
    const MenuCallback& getCallback() const { return m_callback; }

    // Calls the callback when the item is enabled.
    virtual void activate();
    virtual void selected() { m_selected = true; }
    virtual void unselected() { m_selected = false; }
    bool isSelected() const { return m_selected; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // The item's area in its parent's space (the menu's).
    Rect rect() const { return getBoundingBox(); }

  protected:
    MenuItem() = default;
    bool init() override;

  private:
    MenuCallback m_callback;
    bool m_selected = false;
    bool m_enabled = true;
};

} // namespace eng
