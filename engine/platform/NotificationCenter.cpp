/*
 * Delivers named posts synchronously: the call-backs run inside postNotification, on the caller's
 * stack. The list holds shared pointers, so the copy a post walks through and the member list
 * refer to the same Observer objects. A removal therefore sets the removed flag before erasing,
 * and a post already under way sees the flag and skips the entry.
 */
#include "platform/NotificationCenter.h"
#include "base/RefPtr.h"

#include <algorithm>

namespace eng {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter m_instance;
    return &m_instance;
}

bool NotificationCenter::addObserver(Ref* target, const std::string& name, Callback callback) {
    if (!callback || hasObserver(target, name))
        return false;
    // The target is stored as a plain pointer that holds no reference, so its observers must be
    // removed before it is destroyed.
    m_observers.push_back(std::make_shared<Observer>(Observer{target, name, std::move(callback)}));
    return true;
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    // addObserver refuses a second entry for the same target and name, so the first match is the
    // only one.
    auto it = std::find_if(m_observers.begin(), m_observers.end(),
                           [&](const auto& o) { return o->target == target && o->name == name; });
    if (it == m_observers.end())
        return;
    (*it)->removed = true;
    m_observers.erase(it);
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int removed = 0;
    for (auto& o : m_observers) {
        if (o->target == target) {
            o->removed = true;
            ++removed;
        }
    }
    m_observers.erase(
        std::remove_if(m_observers.begin(), m_observers.end(), [](const auto& o) { return o->removed; }),
        m_observers.end());
    return removed;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // Holds the posted object until the last observer has run, even if a call-back drops the other
    // references to it.
    RefPtr<Ref> keepObject(object);
    // A copy of the list: observers may change the list while being called.
    auto observers = m_observers;
    for (const auto& o : observers) {
        if (o->removed || o->name != name)
            continue;
        RefPtr<Ref> keepTarget(o->target); // a target dropped by its own call-back lives until it returns
        o->callback(object); // the copied list keeps the entry alive even if it is removed meanwhile
    }
}

bool NotificationCenter::hasObserver(Ref* target, const std::string& name) const {
    return std::any_of(m_observers.begin(), m_observers.end(),
                       [&](const auto& o) { return o->target == target && o->name == name; });
}

int NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<int>(std::count_if(m_observers.begin(), m_observers.end(),
                                          [&](const auto& o) { return o->name == name; }));
}

void NotificationCenter::reset() {
    for (auto& o : m_observers)
        o->removed = true;
    m_observers.clear();
}

} // namespace eng
