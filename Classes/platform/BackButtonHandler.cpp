/*
 * Holds one current back-key listener and a list of those put aside, and passes a key press to the
 * current one alone. A listener is in at most one of the two places, so a single removal leaves no
 * pointer to it behind.
 */
#include "platform/BackButtonHandler.h"

#include "platform/BackButtonListener.h"

#include "input/KeypadDispatcher.h"

#include <algorithm>

BackButtonHandler BackButtonHandler::m_instance;

BackButtonListener::~BackButtonListener() {
    // By now the derived screen is already destroyed; removeListener only compares the address and
    // calls nothing on it.
    BackButtonHandler::m_instance.removeListener(this);
}

void BackButtonHandler::init() {
    m_current = nullptr;
    m_earlier.clear();
}

void BackButtonHandler::setCurrentListener(BackButtonListener* listener) {
    if (listener == m_current)
        return;
    // With A current and B put aside, making B current leaves only A aside, without a second entry
    // for B.
    m_earlier.erase(std::remove(m_earlier.begin(), m_earlier.end(), listener), m_earlier.end());
    if (m_current)
        m_earlier.push_back(m_current);
    m_current = listener;
}

void BackButtonHandler::removeListener(BackButtonListener* listener) {
    if (!listener)
        return;
    m_earlier.erase(std::remove(m_earlier.begin(), m_earlier.end(), listener), m_earlier.end());
    if (m_current != listener)
        return;
    m_current = nullptr;
    if (!m_earlier.empty()) {
        m_current = m_earlier.back();
        m_earlier.pop_back();
    }
}

void BackButtonHandler::BackButtonPressed() {
    if (m_current)
        m_current->onBackButtonPressedCallback();
}

void BackButtonHandler::connectToKeypad() {
    eng::KeypadDispatcher* keypad = eng::KeypadDispatcher::getInstance();
    if (!keypad->isRegistered(this))
        keypad->addDelegate(this);
}
