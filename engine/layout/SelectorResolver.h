// Finds the functions that menu items and control buttons of a layout file call. The reader
// asks the callback's target first (the file's root node or the owner, when that object
// implements this interface) and then the reader's own resolver; an empty function means
// "not mine". A name nobody resolves is a failed consistency check, and loading goes on.
#pragma once

#include "layout/ControlEvent.h"

#include <functional>

namespace eng {

class Ref;

using MenuCallback = std::function<void(Ref* sender)>;
using ControlCallback = std::function<void(Ref* sender, ControlEvent event)>;

class SelectorResolver {
  public:
    virtual ~SelectorResolver() = default;
    virtual MenuCallback onResolveMenuSelector(Ref* /*target*/, const char* /*name*/) { return nullptr; }
    virtual ControlCallback onResolveControlSelector(Ref* /*target*/, const char* /*name*/) {
        return nullptr;
    }
};

} // namespace eng
