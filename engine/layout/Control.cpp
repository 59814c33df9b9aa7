/*
 * Keeps a control's state flags, calls its event handlers and holds its registration with the
 * touch dispatcher. Flag changes end in needsLayout(), where subclasses redraw. Registration needs
 * both the touch-enabled flag and a place on the stage, and m_registered keeps adding and removing
 * paired.
 */
#include "layout/Control.h"

#include "input/Touch.h"
#include "input/TouchDispatcher.h"
#include "layout/Menu.h"

namespace eng {

Control::~Control() {
    unregisterTouch();
}

void Control::addCallback(ControlCallback callback, ControlEvent events) {
    if (callback)
        m_callbacks.push_back({events, std::move(callback)});
}

void Control::sendActionsForControlEvents(ControlEvent events) {
    RefPtr<Control> keep(this); // a callback may remove the control
    // Handlers run from a copy, so one that adds or clears callbacks changes the next send, not
    // this loop.
    const std::vector<Handler> handlers = m_callbacks;
    // Walks the bits upwards: TouchDown | TouchUpInside (1 | 32) gives two rounds, TouchDown
    // first. An event added above ValueChanged needs this bound raised.
    for (unsigned bit = 1; bit != 0 && bit <= static_cast<unsigned>(ControlEvent::ValueChanged); bit <<= 1) {
        auto event = static_cast<ControlEvent>(bit);
        if (!hasControlEvent(events, event))
            continue;
        for (const Handler& h : handlers)
            if (hasControlEvent(h.events, event))
                h.callback(this, event);
    }
}

void Control::setEnabled(bool enabled) {
    m_enabled = enabled;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    needsLayout();
}

void Control::setSelected(bool selected) {
    m_selected = selected;
    needsLayout();
}

// The flags are independent, so a selected control that is disabled and enabled again returns to
// Selected.
Control::State Control::getState() const {
    if (!m_enabled)
        return State::Disabled;
    if (m_highlighted)
        return State::Highlighted;
    if (m_selected)
        return State::Selected;
    return State::Normal;
}

void Control::setTouchPriority(int priority) {
    m_touchPriority = priority;
    if (m_registered)
        TouchDispatcher::getInstance()->setPriority(this, priority);
}

void Control::setTouchEnabled(bool enabled) {
    m_touchEnabled = enabled;
    if (!enabled)
        unregisterTouch();
    else if (isRunning())
        registerTouch();
}

bool Control::isTouchInside(const Touch* touch) const {
    // The bounding box is in the parent's coordinates, so the touch must be too.
    Vec2 local = getParent() ? getParent()->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    return getBoundingBox().containsPoint(local);
}

void Control::registerTouch() {
    if (m_registered || !m_touchEnabled)
        return;
    TouchDispatcher::getInstance()->addTargetedDelegate(this, m_touchPriority, true);
    m_registered = true;
}

void Control::unregisterTouch() {
    if (!m_registered)
        return;
    TouchDispatcher::getInstance()->removeDelegate(this);
    m_registered = false;
}

void Control::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (isRunning())
        registerTouch();
}

void Control::onExit() {
    unregisterTouch();
    // Without this, a control removed while pressed would come back highlighted.
    if (m_highlighted)
        setHighlighted(false);
    Node::onExit();
}

} // namespace eng
