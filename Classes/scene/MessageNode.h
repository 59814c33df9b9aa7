// One row of the heart messages dialog, read from "newccb/ui/MessageNode.ccbi" (class
// "MessageNode"): the sender's photo, a line saying what the sender did (gave or asked for
// a heart), the icon of that, a tick and a highlight shown while the row is pressed. It
// keeps its incoming request and whether it is ticked (every row starts ticked).
// Depends on the social-network plugin's records and the social handler's friend dictionary.
#pragma once

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoader.h"
#include "layout/NodeLoaderListener.h"
#include "scene/Node.h"
#include "social/SocialRequest.h"

#include <string>

namespace eng {
class LabelTTF;
}

class MessageNode : public eng::Node, public eng::MemberVariableAssigner, public eng::NodeLoaderListener {
  public:
    static constexpr const char* LAYOUT = "newccb/ui/MessageNode.ccbi";

    static MessageNode* create();
    // The row of the request; nullptr (logged) when the layout cannot be read.
    static MessageNode* node(social::SocialRequest* request);

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    void onNodeLoaded(eng::Node* node, eng::NodeLoader* loader) override;

    social::SocialRequest* getRequest() const { return m_request.get(); }
    bool isChecked() const { return m_checked; }
    // Ticks or unticks the row (its tick shows exactly when ticked).
    void setChecked(bool checked);
    // The highlight of a pressed row.
    void setSelected(bool selected);

    eng::Node* getCheckedNode() const { return m_pCheckedNode.get(); }
    eng::Node* getSelectedBG() const { return m_pSelectedBG.get(); }
    eng::Node* getAvatarContainer() const { return m_pAvatarContainer.get(); }
    eng::LabelTTF* getDescriptionLabel() const { return m_pDescriptionLabel.get(); }
    eng::Node* getGetHeartIcon() const { return m_pGetHeartIcon.get(); }
    eng::Node* getSendHeartIcon() const { return m_pSendHeartIcon.get(); }

  private:
    MessageNode() = default;

    eng::RefPtr<social::SocialRequest> m_request;
    bool m_checked = true;
    eng::RefPtr<eng::Node> m_pCheckedNode;
    eng::RefPtr<eng::Node> m_pSelectedBG;
    eng::RefPtr<eng::Node> m_pAvatarContainer;
    eng::RefPtr<eng::LabelTTF> m_pDescriptionLabel;
    eng::RefPtr<eng::Node> m_pGetHeartIcon;
    eng::RefPtr<eng::Node> m_pSendHeartIcon;
};

class MessageNodeLoader : public eng::NodeLoader {
  public:
    static MessageNodeLoader* loader();
    eng::Node* createNode(eng::Node* parent, eng::LayoutReader* reader) override;
};
