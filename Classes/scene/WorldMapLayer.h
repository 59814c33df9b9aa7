// The home screen: the tall map read from "newccb/ui/WorldMapLayer.ccbi", scrolled
// vertically by a ScrollView, with a LevelNode for every level of the level path file, the
// clouds over the part not yet reached, the player's avatar on the current level and the
// friends' avatars on theirs. A tap on an unlocked level opens that level; a drag scrolls
// (the scroll view takes the touch over, so a drag never opens a level). The back key opens
// the exit confirmation. The HUD (WorldMapUILayer) sits over the map at z-order 1; it reads
// the returning flag and the focus level to handle a return from a level.
//
// Members bound from the layout file (all required): "m_pContainer" (the map, handed to the
// scroll view), "m_pLevelNodeContainer" (the level nodes, in level order) and
// "m_pCloudContainer".
#pragma once

#include "platform/BackButtonListener.h"

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "scene/Layer.h"

#include <vector>

namespace eng {
class Scene;
}

class AvatarNode;
class LevelNode;
class ScrollView;
class WorldMapUILayer;

class WorldMapLayer : public eng::Layer, public eng::MemberVariableAssigner, public BackButtonListener {
  public:
    static WorldMapLayer* create();
    // A scene with the map read from its layout file, focused on the level (0: the player's
    // current level); returning tells the map the player comes back from that level.
    static eng::Scene* scene(int level, bool returning);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // The map position of a level (1-based; beyond the last level: the last one, below 1:
    // the first one; (0, 0) when the map has no levels).
    eng::Vec2 positionOfLevel(int level) const;
    void showFriendsAvatar();
    void showCloudNode();

    void fbLogout(eng::Ref* object);
    void fbAvatarNotifiction(eng::Ref* object);
    void netFetchFriendsScoreNotification(eng::Ref* object);

    // Opens the level start dialog of an unlocked level the player tapped.
    void openStartLevel(int level);

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;
    void onBackButtonPressedCallback() override;

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;

    void setFocusLevel(int level) { m_focusLevel = level; }
    int getFocusLevel() const { return m_focusLevel; }
    void setReturning(bool returning) { m_returning = returning; }
    bool isReturning() const { return m_returning; }
    eng::Node* getContainer() const { return m_container.get(); }
    eng::Node* getLevelNodeContainer() const { return m_levelNodeContainer.get(); }
    eng::Node* getCloudContainer() const { return m_cloudContainer.get(); }
    ScrollView* getScrollView() const { return m_scrollView.get(); }
    AvatarNode* getOwnAvatar() const { return m_ownAvatar.get(); }
    // The HUD over the map (nullptr before the map entered, or when its layout is damaged).
    WorldMapUILayer* getUILayer() const { return m_uiLayer.get(); }
    const std::vector<eng::RefPtr<AvatarNode>>& getFriendAvatars() const { return m_friendAvatars; }
    // The level node of a level (1-based), or nullptr.
    LevelNode* levelNodeOf(int level) const;
    const eng::Vec2& getFocusPoint() const { return m_focusPoint; }

    static constexpr const char* LAYOUT_FILE = "newccb/ui/WorldMapLayer.ccbi";
    static constexpr const char* CLOUD_FILE = "newccb/ui/cloudNode.ccbi";
    static constexpr float AVATAR_RAISE = 85.0f;
    static constexpr int START_LEVEL_Z = 2;
    static constexpr int UI_LAYER_Z = 1;

  protected:
    WorldMapLayer() = default;

  private:
    void buildLevelNodes();
    void removeFriendAvatars();

    eng::RefPtr<eng::Node> m_container;
    eng::RefPtr<eng::Node> m_levelNodeContainer;
    eng::RefPtr<eng::Node> m_cloudContainer;
    eng::RefPtr<ScrollView> m_scrollView;
    eng::RefPtr<AvatarNode> m_ownAvatar;
    eng::RefPtr<WorldMapUILayer> m_uiLayer;
    std::vector<eng::RefPtr<AvatarNode>> m_friendAvatars;
    int m_touchedIndex = -1;
    int m_focusLevel = 0;
    bool m_returning = false;
    bool m_entered = false;
    eng::Vec2 m_focusPoint;
};
