/*
 * Makes a bare system-font label first and fills it from the spec later. onApplyProperties lets
 * NodeLoader apply the general properties, then reads and checks the label's own keys before it
 * calls a setter, so a bad value leaves none of them half applied. Alignment names go through the
 * lookups of LabelBMFontLoader.
 */
#include "layout/LabelTTFLoader.h"

#include "base/Log.h"
#include "layout/LabelBMFontLoader.h"
#include "layout/LayoutDocument.h"
#include "layout/LayoutReader.h"
#include "scene/LabelTTF.h"

namespace eng {

LabelTTFLoader* LabelTTFLoader::create() {
    auto* l = new LabelTTFLoader();
    l->autorelease();
    return l;
}

Node* LabelTTFLoader::createNode(Node*, LayoutReader*) {
    return LabelTTF::create();
}

bool LabelTTFLoader::onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                                       LayoutReader* reader) {
    if (!NodeLoader::onApplyProperties(node, spec, parentSize, reader))
        return false;
    auto* label = dynamic_cast<LabelTTF*>(node);
    ENG_ASSERT(label != nullptr, "LabelTTFLoader: the loader made no LabelTTF");
    if (!label)
        return true;
    std::string text, font, align, vAlign;
    // Starting from the label's current values lets a key absent from the file keep the label's
    // own default.
    float fontSize = label->getFontSize();
    Size dimensions = label->getDimensions();
    if (!reader->optionalString(spec, "text", text) || !reader->optionalString(spec, "font", font) ||
        !reader->optionalFloat(spec, "fontSize", fontSize) ||
        !reader->optionalSize(spec, "dimensions", dimensions) ||
        !reader->optionalString(spec, "align", align) || !reader->optionalString(spec, "vAlign", vAlign))
        return false;
    // Both start as the label's current alignment and change only for a known name, so the setters
    // below need no condition.
    TextHAlignment h = label->getHorizontalAlignment();
    TextVAlignment v = label->getVerticalAlignment();
    if ((!align.empty() && !LabelBMFontLoader::hAlignmentFromName(align, h)) ||
        (!vAlign.empty() && !LabelBMFontLoader::vAlignmentFromName(vAlign, v))) {
        reader->reportError("unknown alignment");
        return false;
    }
    if (fontSize <= 0) {
        reader->reportError("'fontSize' must be positive");
        return false;
    }
    if (!font.empty())
        label->setFontName(font);
    label->setFontSize(fontSize);
    label->setDimensions(dimensions);
    label->setHorizontalAlignment(h);
    label->setVerticalAlignment(v);
    label->setString(text);
    return true;
}

} // namespace eng
