// The layout-reader library of the level dialogs: the engine's classes and every class the
// dialog layouts name (the dialogs themselves, "ItemNode", "TopListNode", "LevelTargetNode").
#pragma once

#include "layout/NodeLoaderLibrary.h"

class DialogLibrary {
public:
    // A new autoreleased library.
    static eng::NodeLoaderLibrary* create();
};
