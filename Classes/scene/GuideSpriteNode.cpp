/*
 * Runs the text box of a tutorial step. The layout reader binds its frame, label and button node
 * by name, and a press on the continue button is passed to the IntroLayer above it.
 */
#include "scene/GuideSpriteNode.h"

#include "scene/IntroLayer.h"
#include "scene/LayoutMembers.h"
#include "scene/PopWindow.h"

#include "scene/LabelBMFont.h"
#include "scene/Scale9Sprite.h"

#include <string>

GuideSpriteNode* GuideSpriteNode::create() {
    auto* node = new GuideSpriteNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

using layoutmembers::bindAs;

// The target is not compared, so a match rests on the member name alone.
bool GuideSpriteNode::onAssignMember(eng::Ref* /*target*/, const char* name, eng::Node* node) {
    return bindAs(name, "m_pGuideInfoFrame", node, m_pGuideInfoFrame) ||
           bindAs(name, "m_pGuideInfoLabel", node, m_pGuideInfoLabel) ||
           bindAs(name, "m_pContinueButtonNode", node, m_pContinueButtonNode);
}

eng::ControlCallback GuideSpriteNode::onResolveControlSelector(eng::Ref* /*target*/, const char* name) {
    if (std::string(name) == "OnContinue")
        return [this](eng::Ref* sender, eng::ControlEvent) { OnContinue(sender); };
    return nullptr;
}

void GuideSpriteNode::OnContinue(eng::Ref* /*sender*/) {
    PopWindow::playButtonSound();
    // Only the direct parent is asked. Under any other kind of node the press just makes the
    // sound.
    if (auto* overlay = dynamic_cast<IntroLayer*>(getParent()))
        overlay->continueButtonClick();
}
