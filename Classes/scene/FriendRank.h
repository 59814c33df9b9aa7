// One card of the friends' ranking strip, read from "newccb/ui/FriendRank.ccbi" (class
// "FriendRank"): the person's photo, position, best score on the level and name, and a
// button that gives that friend a heart. The player's own card has no heart button.
//
// While on the stage the card listens to "fb_getfriend_photo": a picture arriving for its
// person replaces the photo in place.
//
// The heart button keeps the touch priority 1 of a card; inside the level dialogs its taps
// come through the strip's scroll view (TapRoutingScrollView), which hands a tap that is not
// a drag to the button under the finger.
// Depends on the social-network plugin, the social handler's friend dictionary and AudioHelper.
#pragma once

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoader.h"
#include "layout/NodeLoaderListener.h"
#include "layout/SelectorResolver.h"
#include "scene/Node.h"

#include <string>

namespace eng {
class ControlButton;
class LabelBMFont;
class LabelTTF;
} // namespace eng

class FriendRank : public eng::Node,
                   public eng::MemberVariableAssigner,
                   public eng::SelectorResolver,
                   public eng::NodeLoaderListener {
  public:
    static constexpr const char* LAYOUT = "newccb/ui/FriendRank.ccbi";
    static constexpr int HEART_TOUCH_PRIORITY = 1;
    static constexpr const char* HEART_MESSAGE = "I gave you one heart in zelvo story.";
    static constexpr const char* HEART_TITLE = "Give Heart";

    static FriendRank* create();
    // A card for the person: rank and score as "%d", the name, no heart button on the
    // player's own card, and the photo when the path names one. nullptr (logged) when the
    // layout cannot be read.
    static FriendRank* node(const std::string& id, const std::string& name, int rank, int score,
                            const std::string& photoPath);

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;
    void onNodeLoaded(eng::Node* node, eng::NodeLoader* loader) override;

    void onEnter() override;
    void onExit() override;

    // A picture arrived (an eng::String with the id): the card of that id shows it.
    void getFriendPhotoNotification(eng::Ref* sender);
    // Sends the card's person a heart as an app request.
    void onHeart(eng::Ref* sender, eng::ControlEvent event);

    const std::string& getFBID() const { return m_fbid; }
    eng::Node* getAvatarContainer() const { return m_pAvatarContainer.get(); }
    eng::LabelBMFont* getRankLabel() const { return m_pRankLabel.get(); }
    eng::LabelBMFont* getScoreLabel() const { return m_pScoreLabel.get(); }
    eng::LabelTTF* getNameLabel() const { return m_pNameLabel.get(); }
    eng::ControlButton* getHeartButton() const { return m_pHeartButton.get(); }

  private:
    FriendRank() = default;
    // Replaces the photo by a sprite of the file (none for an empty path or a missing file).
    void showPhoto(const std::string& path);

    std::string m_fbid;
    eng::RefPtr<eng::Node> m_pAvatarContainer;
    eng::RefPtr<eng::LabelBMFont> m_pRankLabel;
    eng::RefPtr<eng::LabelBMFont> m_pScoreLabel;
    eng::RefPtr<eng::LabelTTF> m_pNameLabel;
    eng::RefPtr<eng::ControlButton> m_pHeartButton;
};

class FriendRankLoader : public eng::NodeLoader {
  public:
    static FriendRankLoader* loader();
    eng::Node* createNode(eng::Node* parent, eng::LayoutReader* reader) override;
};
