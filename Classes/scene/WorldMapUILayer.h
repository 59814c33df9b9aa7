// The fixed overlay of the world map, read from "newccb/ui/WorldMapUILayer.ccbi": the lives
// with the count-down to the next one, the gems, the Facebook state and the number of heart
// messages waiting, and the buttons that open the lives dialog, the gem shop, the settings,
// the heart messages and the Facebook login or invitation. Its labels follow the player
// database every frame.
//
// When its map comes back from a level it restarts the map music and offers either the
// rating prompt (by chance, to players who have not rated yet and earned a star) or an
// interstitial advertisement. The first Facebook login ever is rewarded with 20 gems.
//
// Members bound from the layout file (all required): "m_pLifeTimeLabel", "m_pLifeLabel",
// "m_pGemLabel", "m_pMsgLabel" (bitmap-font labels), "m_pMsgContainer",
// "m_pMsgLabelContainer", "m_pFBNotActiveNode", "m_pFBActiveNode". Callbacks: menu items
// "onSettingBtnClicked", "onAddGemBtnClicked", "onAddHeartBtnClicked"; controls "onFacebook",
// "onMessage".
//
// Depends on the player database, the parameter table, the social network and its handler's
// notifications, the dialogs it opens, AudioHelper and PlatFormUtil.
#pragma once

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/SelectorResolver.h"
#include "scene/Layer.h"

#include <vector>

namespace eng {
class LabelBMFont;
}
namespace social {
class SocialRequest;
}

class WorldMapUILayer : public eng::Layer, public eng::MemberVariableAssigner, public eng::SelectorResolver {
  public:
    static constexpr const char* LAYOUT_FILE = "newccb/ui/WorldMapUILayer.ccbi";
    static constexpr const char* CLASS_NAME = "WorldMapUILayer";
    static constexpr int FIRST_LOGIN_GEMS = 20;
    // The z-order of the gem shop and the rating prompt over the HUD.
    static constexpr int DIALOG_Z = 10;
    static constexpr const char* INVITE_TITLE = "Invite Friends";
    static constexpr const char* INVITE_MESSAGE = "Come and play Zelvo Story with me under the sea!";

    static WorldMapUILayer* create();
    // The HUD read from its layout file; nullptr (logged) when the file gives none.
    static WorldMapUILayer* node();

    // The heart messages among the requests: those whose data holds "askheart" or
    // "sendheart" (a request with both counts once).
    static int countHeartMessages(const std::vector<social::SocialRequest*>& requests);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;

    void onSettingBtnClicked(eng::Ref* sender);
    void onAddGemBtnClicked(eng::Ref* sender);
    void onAddHeartBtnClicked(eng::Ref* sender);
    void onFacebook(eng::Ref* sender, eng::ControlEvent event);
    void onMessage(eng::Ref* sender, eng::ControlEvent event);

    // Observers of the social handler's notifications.
    void fbLoginSuccess(eng::Ref* object);
    void fbRequestIncomingNotification(eng::Ref* object);

    eng::LabelBMFont* getLifeTimeLabel() const { return m_pLifeTimeLabel.get(); }
    eng::LabelBMFont* getLifeLabel() const { return m_pLifeLabel.get(); }
    eng::LabelBMFont* getGemLabel() const { return m_pGemLabel.get(); }
    eng::LabelBMFont* getMsgLabel() const { return m_pMsgLabel.get(); }
    eng::Node* getMsgContainer() const { return m_pMsgContainer.get(); }
    eng::Node* getMsgLabelContainer() const { return m_pMsgLabelContainer.get(); }
    eng::Node* getFBNotActiveNode() const { return m_pFBNotActiveNode.get(); }
    eng::Node* getFBActiveNode() const { return m_pFBActiveNode.get(); }

  private:
    WorldMapUILayer() = default;

    bool checkMembers() const;
    void showSession(bool open);
    void updateLabels();
    // The music, rating prompt and advertisement of a return from the level.
    void returnFromLevel(int level);
    void openMessageDialog();

    eng::RefPtr<eng::LabelBMFont> m_pLifeTimeLabel;
    eng::RefPtr<eng::LabelBMFont> m_pLifeLabel;
    eng::RefPtr<eng::LabelBMFont> m_pGemLabel;
    eng::RefPtr<eng::LabelBMFont> m_pMsgLabel;
    eng::RefPtr<eng::Node> m_pMsgContainer;
    eng::RefPtr<eng::Node> m_pMsgLabelContainer;
    eng::RefPtr<eng::Node> m_pFBNotActiveNode;
    eng::RefPtr<eng::Node> m_pFBActiveNode;
    // A return from a level is handled once, however often the HUD enters the stage.
    bool m_returnHandled = false;
};
