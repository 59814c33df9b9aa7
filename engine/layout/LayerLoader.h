// Loader of "Layer": a layer as large as the design area unless "size" says otherwise.
// Properties: "touchEnabled", "touchPriority", "swallowsTouches", "keypadEnabled".
#pragma once

#include "layout/NodeLoader.h"

namespace eng {

class LayerLoader : public NodeLoader {
  public:
    static LayerLoader* create();
    LayerLoader() = default;

    Node* createNode(Node* parent, LayoutReader* reader) override;
    bool onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                           LayoutReader* reader) override;
};

} // namespace eng
