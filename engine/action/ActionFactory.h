// Helper of the action factories: hands a freshly made action to the autorelease pool, or
// drops it when its initialisation failed.
#pragma once

namespace eng {

template <typename T> T* autoreleased(T* action, bool ok = true) {
    if (!ok) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

} // namespace eng
