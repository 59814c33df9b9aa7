// A scroll view whose taps reach the buttons inside its container.
//
// Scrolling lists sit in modal dialogs: the list at -129 sees a touch first, the dialog at
// -128 then claims and swallows it, so a button in the list registered at any later
// priority (the ranking cards' heart buttons are at 1) would never hear a touch. This view
// hands the touch that comes down on such a button straight to it: the button is offered
// the touch's beginning, then its moves and its end, exactly as the dispatcher would offer
// them. Once the finger has gone more than 10 points and the scroll view takes the touch
// over, the button gets the cancellation with everybody else, so a drag that began on a
// button never presses it. A second finger (a pinch) cancels it as well.
//
// A button the dispatcher reaches by itself (outside a modal dialog) is asked first by this
// view and then refuses the same touch from the dispatcher, so it is never pressed twice.
#pragma once

#include "scene/ScrollView.h"

namespace eng {
class Control;
}

class TapRoutingScrollView : public ScrollView {
  public:
    static TapRoutingScrollView* create(const eng::Size& viewSize, eng::Node* container = nullptr);

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;
    void onExit() override;

    // The button holding the current tap, or nullptr.
    eng::Control* getRoutedControl() const { return m_routed.get(); }

  private:
    TapRoutingScrollView() = default;
    // The top-most control under the touch that takes it (last drawn first), or nullptr.
    eng::Control* offerToControls(eng::Node* node, eng::Touch* touch);
    // Cancels the routed button's touch, if any.
    void cancelRouted();

    eng::RefPtr<eng::Control> m_routed;
    eng::RefPtr<eng::Touch> m_routedTouch;
};
