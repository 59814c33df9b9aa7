// The text box of a tutorial step: a nine-slice frame, the step's text and the node that
// holds the continue button. The box is a layout file of its own (class name
// "GuideSprite"), included by every step's layout, so it binds its own members. Its
// continue button hands the click to the overlay it belongs to.
#pragma once

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/SelectorResolver.h"
#include "scene/Node.h"

namespace eng {
class LabelBMFont;
class Scale9Sprite;
} // namespace eng

class GuideSpriteNode : public eng::Node, public eng::MemberVariableAssigner, public eng::SelectorResolver {
  public:
    static constexpr const char* CLASS_NAME = "GuideSprite";

    static GuideSpriteNode* create();

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;

    // The button sound, then the overlay's continueButtonClick.
    void OnContinue(eng::Ref* sender);

    eng::Scale9Sprite* getGuideInfoFrame() const { return m_pGuideInfoFrame.get(); }
    eng::LabelBMFont* getGuideInfoLabel() const { return m_pGuideInfoLabel.get(); }
    eng::Node* getContinueButtonNode() const { return m_pContinueButtonNode.get(); }

  private:
    GuideSpriteNode() = default;

    eng::RefPtr<eng::Scale9Sprite> m_pGuideInfoFrame;
    eng::RefPtr<eng::LabelBMFont> m_pGuideInfoLabel;
    eng::RefPtr<eng::Node> m_pContinueButtonNode;
};
