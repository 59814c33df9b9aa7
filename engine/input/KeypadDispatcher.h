// The back key (Android back, Escape or Backspace on the desktop). Every registered
// delegate is told, in registration order. Delegates added while the key is being
// delivered first hear the next press; delegates removed meanwhile hear nothing more.
#pragma once

#include "input/TouchDelegate.h"

#include <memory>
#include <vector>

namespace eng {

class KeypadDispatcher {
  public:
    static KeypadDispatcher* getInstance();

    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(KeypadDelegate* delegate) const;

    // Delivers one press of the back key; false when no delegate was registered.
    bool dispatchBackClicked();

  private:
    KeypadDispatcher() = default;
    struct Entry {
        KeypadDelegate* delegate;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace eng
