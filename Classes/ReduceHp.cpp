/*
 * Builds a view that shows one number. node() has the layout reader load the file,
 * onAssignMember() captures the label the reader hands over, and only after that can node() write
 * the number into it.
 */
#include "ReduceHp.h"

#include "Element.h"

#include "base/Log.h"
#include "layout/LayoutReader.h"
#include "scene/LabelBMFont.h"

#include <cstdio>
#include <cstring>

ReduceHp* ReduceHp::create() {
    auto* view = new ReduceHp();
    view->autorelease();
    return view;
}

ReduceHp* ReduceHp::node(int n) {
    eng::LayoutReader* reader = eng::LayoutReader::create(Element::viewLoaderLibrary());
    auto* view = dynamic_cast<ReduceHp*>(reader->readNodeGraphFromFile(LAYOUT));
    if (!view) {
        eng::log("ReduceHp: cannot read %s", LAYOUT);
        return nullptr;
    }
    ENG_ASSERT(view->m_pReduceNumLabel, "ReduceHp: m_pReduceNumLabel is missing");
    if (view->m_pReduceNumLabel) {
        // The longest int text, "-2147483648", takes 11 characters and a terminator, so 16 bytes
        // are enough.
        char text[16];
        std::snprintf(text, sizeof text, "%d", n);
        view->m_pReduceNumLabel->setString(text);
    }
    return view;
}

bool ReduceHp::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    // A foreign target or another name leaves the label unchanged.
    if (target != this || std::strcmp(memberName, "m_pReduceNumLabel") != 0) return false;
    auto* label = dynamic_cast<eng::LabelBMFont*>(node);
    ENG_ASSERT(label, "ReduceHp: m_pReduceNumLabel is not a bitmap-font label");
    m_pReduceNumLabel = label;
    return label != nullptr;
}
