// Loader of "Sprite". Properties: "image" (a file or "#frame"; a missing picture is logged
// and leaves the sprite empty), "flipX", "flipY", "blend" ("alpha", "premultiplied",
// "additive" or "opaque").
#pragma once

#include "layout/NodeLoader.h"

#include <string>

namespace eng {

struct BlendFunc;

class SpriteLoader : public NodeLoader {
  public:
    static SpriteLoader* create();
    SpriteLoader() = default;

    Node* createNode(Node* parent, LayoutReader* reader) override;
    bool onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                           LayoutReader* reader) override;

    // The blend named by a layout file; false for an unknown name.
    static bool blendFromName(const std::string& name, BlendFunc& out);
};

} // namespace eng
