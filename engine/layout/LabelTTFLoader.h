// Loader of "LabelTTF": text in a system font. Properties: "text", "font" (font name),
// "fontSize", "dimensions" ([width, height] of the text box), "align" ("left", "center",
// "right"), "vAlign" ("top", "center", "bottom").
#pragma once

#include "layout/NodeLoader.h"

namespace eng {

class LabelTTFLoader : public NodeLoader {
  public:
    static LabelTTFLoader* create();
    LabelTTFLoader() = default;

    Node* createNode(Node* parent, LayoutReader* reader) override;
    bool onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                           LayoutReader* reader) override;
};

} // namespace eng
