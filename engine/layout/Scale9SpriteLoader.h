// Loader of "Scale9Sprite": a nine-slice picture stretched to its "size". Properties:
// "image" (required: a file or "#frame"), "insets" ([x, y, width, height] of the middle
// slice in the picture's pixels; the middle third when absent). A missing picture fails the
// file, since no nine-slice sprite can be made without one.
#pragma once

#include "layout/NodeLoader.h"

namespace eng {

class Scale9SpriteLoader : public NodeLoader {
  public:
    static Scale9SpriteLoader* create();
    Scale9SpriteLoader() = default;

    Node* createNode(Node* parent, LayoutReader* reader) override;
};

} // namespace eng
