// Helper of the action factories: hands a freshly made action to the autorelease pool, or
// drops it when its initialisation failed.
//
// The factories of the actions made most often write `new T` rather than `new T()`: every
// member of those classes has its own initialiser, and the empty parentheses would first
// fill the whole block with zeros.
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
