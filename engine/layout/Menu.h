// A container of menu items that handles their touches.
//
// Touch priority: -128 (Menu::DEFAULT_TOUCH_PRIORITY) unless changed, and the menu swallows
// the touches it claims. It claims a touch only when the touch comes down on an enabled,
// visible item of a visible, enabled menu on the stage, so touches beside the items go on to
// the handlers after it.
//
// The menu registers with the touch dispatcher when its entering the stage is complete
// (onEnterTransitionDidFinish), that is after every layer of the same subtree registered in
// its onEnter. Among equal priorities the handler registered last comes first, so the items
// of a modal dialog (a layer at -128 that claims and swallows every touch) still work, while
// the items of a dialog underneath the newest one do not.
#pragma once

#include "input/TouchDelegate.h"
#include "scene/Node.h"

#include <vector>

namespace eng {

class MenuItem;

class Menu : public Node, public TouchDelegate {
  public:
    static constexpr int DEFAULT_TOUCH_PRIORITY = -128;

    static Menu* create();
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    ~Menu() override;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }

    // The item being pressed, or nullptr.
    MenuItem* getSelectedItem() const { return m_selectedItem.get(); }

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

  protected:
    Menu() = default;

    // The topmost enabled, visible item under the touch, or nullptr.
    MenuItem* itemForTouch(const Touch* touch) const;

  private:
    void selectItem(MenuItem* item);

    bool m_enabled = true;
    int m_touchPriority = DEFAULT_TOUCH_PRIORITY;
    bool m_registered = false;
    RefPtr<MenuItem> m_selectedItem;
    int m_touchId = -1; // the finger the menu follows, -1 when none
};

// True when the node and all its ancestors are visible.
bool isVisibleWithAncestors(const Node* node);

} // namespace eng
