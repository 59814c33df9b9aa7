// The base of touchable controls (ControlButton): states, event callbacks and the touch
// registration.
//
// Touch priority: -128 (Control::DEFAULT_TOUCH_PRIORITY) unless changed; a control swallows
// the touches it claims and claims only touches that come down inside it while it is
// enabled, visible (with all its ancestors) and on the stage. Like Menu, it registers when
// its entering the stage is complete (onEnterTransitionDidFinish), so among equal priorities
// it comes before the modal layer it sits in.
#pragma once

#include "input/TouchDelegate.h"
#include "layout/ControlEvent.h"
#include "layout/SelectorResolver.h"
#include "scene/Node.h"

#include <vector>

namespace eng {

class Control : public Node, public TouchDelegate {
  public:
    static constexpr int DEFAULT_TOUCH_PRIORITY = -128;
    enum class State { Normal, Highlighted, Disabled, Selected };

    ~Control() override;

    // Calls `callback` for each event in `events` (touch-up-inside unless said otherwise).
    void addCallback(ControlCallback callback, ControlEvent events = ControlEvent::TouchUpInside);
    void removeAllCallbacks() { m_callbacks.clear(); }
    // Calls the callbacks listening to any of the events, once per event, the sender being this.
    void sendActionsForControlEvents(ControlEvent events);

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Disabled wins over highlighted, which wins over selected.
    State getState() const;

    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    bool isTouchInside(const Touch* touch) const;

    void onEnterTransitionDidFinish() override;
    void onExit() override;

  protected:
    Control() = default;
    // Called after every state change; controls update their look here.
    virtual void needsLayout() {}

  private:
    void registerTouch();
    void unregisterTouch();

    struct Handler {
        ControlEvent events;
        ControlCallback callback;
    };
    std::vector<Handler> m_callbacks;
    bool m_enabled = true, m_highlighted = false, m_selected = false;
    int m_touchPriority = DEFAULT_TOUCH_PRIORITY;
    bool m_touchEnabled = true;
    bool m_registered = false;
};

} // namespace eng
