// What a targeted touch handler implements. onTouchBegan returns true to claim the touch:
// only a claiming handler receives the moved, ended and cancelled calls of that touch.
#pragma once

namespace eng {

class Touch;

class TouchDelegate {
  public:
    virtual ~TouchDelegate() = default;
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch* /*touch*/) {}
    virtual void onTouchEnded(Touch* /*touch*/) {}
    virtual void onTouchCancelled(Touch* /*touch*/) {}
};

// The Android back key (Escape or Backspace on the desktop).
class KeypadDelegate {
  public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() = 0;
};

} // namespace eng
