// The view of a bomb piece, read from "newccb/element/<type>.ccbi": the fish with a window
// (the layout member "m_pClipContainer") through which a column of count-down numbers
// shows the moves left, and a warning animation ("newccb/element/Boom.ccbi", sequences
// "boom1" to "boom3") for the last three moves.
#pragma once

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "scene/Node.h"

#include <string>

namespace eng {
class AnimationManager;
class ClippingNode;
} // namespace eng

class BombElement : public eng::Node, public eng::MemberVariableAssigner {
public:
    static constexpr const char* COUNTDOWN_FONT = "fonts/countdown_font.fnt";
    static constexpr const char* WARNING_LAYOUT = "newccb/element/Boom.ccbi";
    static constexpr float WINDOW = 60.0f;  // side of the number window

    static BombElement* create();
    // The view of a bomb type showing `count`; nullptr when its layout cannot be read.
    static BombElement* node(const std::string& name, int count);

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    void onEnter() override;

    // Builds the window and the number column from n down to 0.
    void initCountDown(int n);
    // Slides the next lower number into the window; from 3 down, shows the warning.
    // True when the count shown has reached 0.
    bool reduce();

    int getCountDown() const { return m_countDown; }
    const std::string& getElementName() const { return m_elementName; }
    eng::AnimationManager* getAnimationManager() const;
    eng::Node* getNumberColumn() const { return m_numberColumn.get(); }
    eng::Node* getWarningNode() const { return m_warning.get(); }
    eng::Node* getClipContainer() const { return m_pClipContainer.get(); }

private:
    BombElement() = default;

    std::string m_elementName;
    int m_countDown = 0;
    eng::RefPtr<eng::Node> m_pClipContainer;
    eng::RefPtr<eng::ClippingNode> m_clipper;
    eng::RefPtr<eng::Node> m_numberColumn;
    eng::RefPtr<eng::Node> m_warning;
};
