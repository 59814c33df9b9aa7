// Loader of "LayerColor": a layer filled with its "color" at its "opacity" (transparent black
// unless the file says otherwise), with every property of "Layer".
#pragma once

#include "layout/LayerLoader.h"

namespace eng {

class LayerColorLoader : public LayerLoader {
  public:
    static LayerColorLoader* create();
    LayerColorLoader() = default;

    Node* createNode(Node* parent, LayoutReader* reader) override;
};

} // namespace eng
