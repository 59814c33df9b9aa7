// Loader of "LabelBMFont". Properties: "font" (required: the .fnt file; a missing font fails
// the file), "text", "width" (wrap width, 0 for none), "align" ("left", "center", "right").
#pragma once

#include "layout/NodeLoader.h"
#include "render/TextAlignment.h"

#include <string>

namespace eng {

class LabelBMFontLoader : public NodeLoader {
  public:
    static LabelBMFontLoader* create();
    LabelBMFontLoader() = default;

    Node* createNode(Node* parent, LayoutReader* reader) override;

    static bool hAlignmentFromName(const std::string& name, TextHAlignment& out);
    static bool vAlignmentFromName(const std::string& name, TextVAlignment& out);
};

} // namespace eng
