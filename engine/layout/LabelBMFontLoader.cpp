/*
 * Builds a bitmap-font label for the node the reader is at. createNode reads the spec itself,
 * because LabelBMFont::create takes text, font, width and alignment at once. The alignment lookups
 * are static, and LabelTTFLoader uses them too.
 */
#include "layout/LabelBMFontLoader.h"

#include "layout/LayoutDocument.h"
#include "layout/LayoutReader.h"
#include "platform/FileUtils.h"
#include "scene/LabelBMFont.h"

namespace eng {

LabelBMFontLoader* LabelBMFontLoader::create() {
    auto* l = new LabelBMFontLoader();
    l->autorelease();
    return l;
}

bool LabelBMFontLoader::hAlignmentFromName(const std::string& name, TextHAlignment& out) {
    // The match is exact, so "Left" fails, and an unknown name leaves out untouched.
    if (name == "left")
        out = TextHAlignment::LEFT;
    else if (name == "center")
        out = TextHAlignment::CENTER;
    else if (name == "right")
        out = TextHAlignment::RIGHT;
    else
        return false;
    return true;
}

bool LabelBMFontLoader::vAlignmentFromName(const std::string& name, TextVAlignment& out) {
    if (name == "top")
        out = TextVAlignment::TOP;
    else if (name == "center")
        out = TextVAlignment::CENTER;
    else if (name == "bottom")
        out = TextVAlignment::BOTTOM;
    else
        return false;
    return true;
}

Node* LabelBMFontLoader::createNode(Node*, LayoutReader* reader) {
    const NodeSpec* spec = reader->getCurrentNodeSpec();
    if (!spec)
        return nullptr;
    // These values stand for keys the file leaves out; an absent font still fails at the check
    // below.
    std::string font, text, align = "left";
    float width = 0;
    if (!reader->optionalString(*spec, "font", font) || !reader->optionalString(*spec, "text", text) ||
        !reader->optionalFloat(*spec, "width", width) || !reader->optionalString(*spec, "align", align))
        return nullptr;
    TextHAlignment alignment;
    if (!hAlignmentFromName(align, alignment)) {
        reader->reportError("unknown alignment \"" + align + "\"");
        return nullptr;
    }
    // Checked before the label is made, so that a missing file gets its own message.
    if (font.empty() || !FileUtils::getInstance().isFileExist(font)) {
        reader->reportError("bitmap font \"" + font + "\" not found");
        return nullptr;
    }
    LabelBMFont* label = LabelBMFont::create(text, font, width, alignment);
    if (!label)
        reader->reportError("bitmap font \"" + font + "\" cannot be used");
    return label;
}

} // namespace eng
