/*
 * Adds one routed touch on top of the normal scrolling. The base class decides first whether a
 * touch is taken at all; the container's controls are then searched for one that wants it.
 * m_routed and m_routedTouch are set and cleared together, and later events reach the button only
 * when they belong to that same touch.
 */
#include "scene/TapRoutingScrollView.h"

#include "input/Touch.h"
#include "layout/Control.h"

TapRoutingScrollView* TapRoutingScrollView::create(const eng::Size& viewSize, eng::Node* container) {
    auto* view = new TapRoutingScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

eng::Control* TapRoutingScrollView::offerToControls(eng::Node* node, eng::Touch* touch) {
    if (!node || !node->isVisible())
        return nullptr;
    const auto& children = node->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        eng::RefPtr<eng::Node> child = *it;
        // Children are asked before the node itself, so a control nested in another gets the touch
        // first. An invisible node rules out its whole subtree.
        if (eng::Control* taken = offerToControls(child.get(), touch))
            return taken;
    }
    auto* control = dynamic_cast<eng::Control*>(node);
    if (control && control->onTouchBegan(touch))
        return control;
    return nullptr;
}

bool TapRoutingScrollView::onTouchBegan(eng::Touch* touch) {
    if (!ScrollView::onTouchBegan(touch))
        return false;
    // The base class has already counted this touch, so 1 means the first finger.
    if (getTrackedTouchCount() == 1) {
        cancelRouted();
        if (eng::Control* control = offerToControls(getContainer(), touch)) {
            m_routed = control;
            m_routedTouch = touch;
        }
    } else {
        // A second finger makes a pinch: no button is pressed by it.
        cancelRouted();
    }
    return true;
}

void TapRoutingScrollView::onTouchMoved(eng::Touch* touch) {
    // Moving on may steal the touch, which cancels the routed button (onTouchCancelled).
    eng::RefPtr<TapRoutingScrollView> keep(this);
    ScrollView::onTouchMoved(touch);
    // Tested only after the base call, since a takeover there has already cleared the route.
    if (m_routed && m_routedTouch.get() == touch)
        m_routed->onTouchMoved(touch);
}

void TapRoutingScrollView::onTouchEnded(eng::Touch* touch) {
    eng::RefPtr<TapRoutingScrollView> keep(this);
    ScrollView::onTouchEnded(touch);
    if (!m_routed || m_routedTouch.get() != touch)
        return;
    // The route is cleared before the button hears the end. Its action may take this view off the
    // stage, and onExit would otherwise cancel a touch that has just ended. The local reference
    // keeps the control alive meanwhile.
    eng::RefPtr<eng::Control> control = m_routed;
    m_routed = nullptr;
    m_routedTouch = nullptr;
    control->onTouchEnded(touch);
}

void TapRoutingScrollView::onTouchCancelled(eng::Touch* touch) {
    eng::RefPtr<TapRoutingScrollView> keep(this);
    // Also while this view takes the touch over: the button loses it with the others.
    if (m_routedTouch.get() == touch)
        cancelRouted();
    ScrollView::onTouchCancelled(touch);
}

void TapRoutingScrollView::onExit() {
    // A button still held when the view leaves gets a cancellation, as no end will reach it
    // through this view.
    cancelRouted();
    ScrollView::onExit();
}

void TapRoutingScrollView::cancelRouted() {
    if (!m_routed)
        return;
    eng::RefPtr<eng::Control> control = m_routed;
    eng::RefPtr<eng::Touch> touch = m_routedTouch;
    m_routed = nullptr;
    m_routedTouch = nullptr;
    control->onTouchCancelled(touch.get());
}
