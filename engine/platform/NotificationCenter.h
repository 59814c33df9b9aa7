// Named notifications. An observer is a target object (the key used to remove it again), a
// name and a call-back that receives the posted object. Posting calls the observers of the
// name in registration order. Observers may add or remove observers (themselves included)
// while a notification is delivered: a removed observer is not called any more, an added
// one first hears the next post.
#pragma once

#include "base/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class NotificationCenter {
  public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();

    // A target observes a name at most once; a second registration is ignored (false).
    bool addObserver(Ref* target, const std::string& name, Callback callback);
    void removeObserver(Ref* target, const std::string& name);
    // Removes every observer of the target; returns how many there were.
    int removeAllObservers(Ref* target);
    void postNotification(const std::string& name, Ref* object = nullptr);

    bool hasObserver(Ref* target, const std::string& name) const;
    int observerCount(const std::string& name) const;
    // Forgets every observer (tests, director reset).
    void reset();

  private:
    NotificationCenter() = default;
    struct Observer {
        Ref* target;
        std::string name;
        Callback callback;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Observer>> m_observers;
};

} // namespace eng
