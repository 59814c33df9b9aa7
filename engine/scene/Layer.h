// A node that fills the design area and can receive touches and the back key.
//
// With touch enabled, the layer registers with the touch dispatcher while it is on the stage
// (on enter, or at once when enabled while running) and leaves it on exit. The default
// registration is a targeted handler with the layer's touch priority (0 unless set) that
// swallows the touches it claims; override registerWithTouchDispatcher for another one.
// The default onTouchBegan claims nothing. With the keypad enabled, the layer hears the back
// key (keyBackClicked) while it is on the stage.
#pragma once

#include "input/TouchDelegate.h"
#include "scene/Node.h"

namespace eng {

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    ~Layer() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    // Lower numbers receive touches first.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    // Whether the default registration swallows claimed touches (true unless set).
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }
    virtual void registerWithTouchDispatcher();
    virtual void unregisterWithTouchDispatcher();

    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }

    bool onTouchBegan(Touch* /*touch*/) override { return false; }
    void keyBackClicked() override {}

    void onEnter() override;
    void onExit() override;

protected:
    Layer() = default;
    bool init() override;

private:
    bool m_touchEnabled = false;
    bool m_touchRegistered = false;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
    bool m_keypadEnabled = false;
    bool m_keypadRegistered = false;
};

} // namespace eng
