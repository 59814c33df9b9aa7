// The friends' ranking strip of the level dialogs (win, fail, level start), read from
// "newccb/ui/TopListNode.ccbi" (class "TopListNode"). While no social-network session is
// open it shows the invitation to connect ("m_pGuestNode", whose "onConnect" button logs
// in); once a session opens the invitation hides.
//
// With a session the strip shows one FriendRank card per person with a best score on the
// level (the friends in the score server's friends' document, and the player), lowest score
// first, side by side in a horizontal scroll list (priority -129) inside the list holder.
// The list is built when the strip enters the stage and built again, from nothing, on every
// new friends' score document ("net_fetchfriendsscore_success").
// Depends on the social-network plugin, the social handler's friend dictionary, the friends'
// score document of SynLevelScore, the player database and the engine's notifications.
#pragma once

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoader.h"
#include "layout/NodeLoaderListener.h"
#include "layout/SelectorResolver.h"
#include "scene/FBidScore.h"
#include "scene/Node.h"

#include <vector>

class ScrollView;

class TopListNode : public eng::Node,
                    public eng::MemberVariableAssigner,
                    public eng::SelectorResolver,
                    public eng::NodeLoaderListener {
public:
    static constexpr const char* LAYOUT = "newccb/ui/TopListNode.ccbi";

    static TopListNode* create();

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;
    void onNodeLoaded(eng::Node* node, eng::NodeLoader* loader) override;

    // The list holder at (0, 0), the invitation shown exactly without a session, the two
    // observers ("fb_login_success", "net_fetchfriendsscore_success") and, with a session,
    // the list.
    void onEnter() override;
    void onExit() override;

    void setLevel(int level) { m_level = level; }
    int getLevel() const { return m_level; }
    eng::Node* getGuestNode() const { return m_pGuestNode.get(); }
    eng::Node* getListHolder() const { return m_listHolder.get(); }
    // The scroll list of the cards (nullptr before the first build); its container holds
    // the cards from left to right.
    ScrollView* getScrollView() const;

    // The people with a best score on the level, lowest score first: the friends of the
    // friend dictionary with a score for it in the friends' document, and the current user
    // with a score above 0.
    static std::vector<FBidScore> collectScores(int level);

    void fbLoginSuccessNotification(eng::Ref* sender);
    void synFriendsScoreNotification(eng::Ref* sender);
    void onConnect(eng::Ref* sender, eng::ControlEvent event);

private:
    TopListNode() = default;
    void showGuestNodeBySession();
    void buildFriendList();

    int m_level = 0;
    eng::RefPtr<eng::Node> m_pGuestNode;
    eng::RefPtr<eng::Node> m_listHolder;
};

class TopListNodeLoader : public eng::NodeLoader {
public:
    static TopListNodeLoader* loader();
    eng::Node* createNode(eng::Node* parent, eng::LayoutReader* reader) override;
};
