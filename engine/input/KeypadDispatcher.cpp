/*
 * Tells the registered back-key delegates about a press, in the order they were added. A dispatch
 * walks a copy of the list whose entries are shared with the live one, so the removed flag set by
 * either removal method also reaches a walk in progress. Delegates are held as plain pointers, so
 * each must unregister before it is destroyed.
 */
#include "input/KeypadDispatcher.h"
#include "base/Ref.h"
#include "base/RefPtr.h"

#include <algorithm>

namespace eng {

KeypadDispatcher* KeypadDispatcher::getInstance() {
    static KeypadDispatcher m_instance;
    return &m_instance;
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate || isRegistered(delegate))
        return;
    m_entries.push_back(std::make_shared<Entry>(Entry{delegate}));
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const auto& e) { return e->delegate == delegate; });
    if (it == m_entries.end())
        return;
    (*it)->removed = true;
    m_entries.erase(it);
}

void KeypadDispatcher::removeAllDelegates() {
    for (auto& e : m_entries)
        e->removed = true;
    m_entries.clear();
}

bool KeypadDispatcher::isRegistered(KeypadDelegate* delegate) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const auto& e) { return e->delegate == delegate; });
}

bool KeypadDispatcher::dispatchBackClicked() {
    if (m_entries.empty())
        return false;
    // The copy keeps the loop valid when a delegate adds or removes others. If A removes B during
    // its call, B's entry survives here with removed set and is skipped.
    auto entries = m_entries;
    for (const auto& e : entries) {
        if (e->removed)
            continue;
        // An engine object stays alive until its own call returns.
        RefPtr<Ref> guard(dynamic_cast<Ref*>(e->delegate));
        e->delegate->keyBackClicked();
    }
    return true;
}

} // namespace eng
