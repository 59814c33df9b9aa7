/*
 * Ties a node's input registrations to its time on the stage. For touch and keypad alike one flag
 * holds what the caller wants and another whether the layer is registered now; the setters,
 * onEnter and onExit bring the second in line with the first. This makes it harmless to enable
 * input before, during or after entering.
 */
#include "scene/Layer.h"

#include "director/Director.h"
#include "input/KeypadDispatcher.h"
#include "input/TouchDispatcher.h"

namespace eng {

Layer* Layer::create() { return initAndAutorelease(new Layer()); }

Layer::~Layer() {
    // A layer freed while registered (its scene dropped without exiting) must not stay behind.
    if (m_touchRegistered) TouchDispatcher::getInstance()->removeDelegate(this);
    if (m_keypadRegistered) KeypadDispatcher::getInstance()->removeDelegate(this);
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher::getInstance()->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
}

void Layer::unregisterWithTouchDispatcher() { TouchDispatcher::getInstance()->removeDelegate(this); }

void Layer::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    // Off the stage only the wish is stored; onEnter acts on it.
    if (!isRunning()) return;
    if (enabled && !m_touchRegistered) {
        registerWithTouchDispatcher();
        m_touchRegistered = true;
    } else if (!enabled && m_touchRegistered) {
        unregisterWithTouchDispatcher();
        m_touchRegistered = false;
    }
}

void Layer::setTouchPriority(int priority) {
    if (m_touchPriority == priority) return;
    m_touchPriority = priority;
    // Without a registration the stored value is enough, as the default registration reads it.
    if (m_touchRegistered) TouchDispatcher::getInstance()->setPriority(this, priority);
}

void Layer::setSwallowsTouches(bool swallows) {
    m_swallowsTouches = swallows;
    if (!m_touchRegistered) return;
    // An overridden registration may have added no targeted handler, so the lookup can come back
    // empty.
    if (TargetedTouchHandler* handler = TouchDispatcher::getInstance()->findHandler(this)) {
        handler->setSwallowsTouches(swallows);
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (m_keypadEnabled == enabled) return;
    m_keypadEnabled = enabled;
    if (!isRunning()) return;
    if (enabled && !m_keypadRegistered) {
        KeypadDispatcher::getInstance()->addDelegate(this);
        m_keypadRegistered = true;
    } else if (!enabled && m_keypadRegistered) {
        KeypadDispatcher::getInstance()->removeDelegate(this);
        m_keypadRegistered = false;
    }
}

void Layer::onEnter() {
    // Runs before Node::onEnter, so this layer registers ahead of its children. The flag prevents
    // a second registration.
    if (m_touchEnabled && !m_touchRegistered) {
        registerWithTouchDispatcher();
        m_touchRegistered = true;
    }
    if (m_keypadEnabled && !m_keypadRegistered) {
        KeypadDispatcher::getInstance()->addDelegate(this);
        m_keypadRegistered = true;
    }
    Node::onEnter();
}

void Layer::onExit() {
    // Input stops before the children exit, and clearing the flag lets the next onEnter register
    // again.
    if (m_touchRegistered) {
        unregisterWithTouchDispatcher();
        m_touchRegistered = false;
    }
    if (m_keypadRegistered) {
        KeypadDispatcher::getInstance()->removeDelegate(this);
        m_keypadRegistered = false;
    }
    Node::onExit();
}

} // namespace eng
