/*
 * Lets callers read and set a label's text without knowing its class, by trying a dynamic_cast to
 * each label type in turn.
 */
#include "layout/LabelText.h"

#include "scene/LabelBMFont.h"
#include "scene/LabelTTF.h"
#include "scene/Scale9Sprite.h"

namespace eng {

std::string labelText(const Node* label) {
    if (auto* bm = dynamic_cast<const LabelBMFont*>(label))
        return bm->getString();
    if (auto* ttf = dynamic_cast<const LabelTTF*>(label))
        return ttf->getString();
    return std::string();
}

bool setLabelText(Node* label, const std::string& text) {
    if (auto* bm = dynamic_cast<LabelBMFont*>(label)) {
        // Text that is already shown is not set again, and the call still counts as a success.
        if (bm->getString() != text)
            bm->setString(text);
        return true;
    }
    if (auto* ttf = dynamic_cast<LabelTTF*>(label)) {
        if (ttf->getString() != text)
            ttf->setString(text);
        return true;
    }
    return false;
}

bool isNineSlice(const Node* node) {
    return dynamic_cast<const Scale9Sprite*>(node) != nullptr;
}

} // namespace eng
