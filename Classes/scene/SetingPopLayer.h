// The settings dialog of the world map: music and sound switches (the persistent settings
// "music_on" and "sound_on" through AudioHelper), the Facebook connection (log in, or a
// logout confirmation), and the contact mail. It follows the session while it is open
// through the social handler's notifications.
#pragma once

#include "scene/PopWindow.h"

namespace eng {
class LabelBMFont;
}

class SetingPopLayer : public PopWindow {
  public:
    static constexpr const char* LAYOUT_FILE = "newccb/ui/SettingPopLayer.ccbi";
    static constexpr const char* CLASS_NAME = "SetingPopLayer";

    static SetingPopLayer* create();
    // The dialog read from its layout with the four icons set from the settings; nullptr
    // when the layout cannot be read.
    static SetingPopLayer* node();

    void onEnter() override;
    void onExit() override;

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;

    void onMusic(eng::Ref* sender, eng::ControlEvent event);
    void onSound(eng::Ref* sender, eng::ControlEvent event);
    void onConnactUs(eng::Ref* sender, eng::ControlEvent event);
    void onDisconnect(eng::Ref* sender, eng::ControlEvent event);
    void onConnect(eng::Ref* sender, eng::ControlEvent event);
    void onCancelBtnClicked(eng::Ref* sender);

    // Observers of the social handler's notifications.
    void fbLoginSuccess(eng::Ref* object);
    void fbfectchDetail(eng::Ref* object);
    void fbLogout(eng::Ref* object);

    eng::Node* getFBNode() const { return m_pFBNode.get(); }
    eng::Node* getGuestNode() const { return m_pGuestNode.get(); }
    eng::LabelBMFont* getFbIdLabel() const { return m_pFbIdLabel.get(); }
    eng::Node* getMusicOffIcon() const { return m_pMusicOffIcon.get(); }
    eng::Node* getMusicOnIcon() const { return m_pMusicOnIcon.get(); }
    eng::Node* getSoundOffIcon() const { return m_pSoundOffIcon.get(); }
    eng::Node* getSoundOnIcon() const { return m_pSoundOnIcon.get(); }

  private:
    SetingPopLayer();
    void showSession(bool open);
    void showUserId();
    void updateIcons();

    eng::RefPtr<eng::Node> m_pFBNode;
    eng::RefPtr<eng::Node> m_pGuestNode;
    eng::RefPtr<eng::LabelBMFont> m_pFbIdLabel;
    eng::RefPtr<eng::Node> m_pMusicOffIcon;
    eng::RefPtr<eng::Node> m_pMusicOnIcon;
    eng::RefPtr<eng::Node> m_pSoundOffIcon;
    eng::RefPtr<eng::Node> m_pSoundOnIcon;
};
