#include "scene/TopListNode.h"

#include "scene/LayoutMembers.h"
#include "social/SocialNetwork.h"

#include "base/Log.h"
#include "platform/NotificationCenter.h"

#include <cstring>

namespace {
constexpr const char* SOURCE = "Classes/scene/TopListNode.cpp";
}

TopListNode* TopListNode::create() {
    auto* node = new TopListNode();
    node->init();
    node->autorelease();
    return node;
}

bool TopListNode::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this) return false;
    layoutmembers::Binder bind(memberName, node, SOURCE, __FUNCTION__, __LINE__);
    return bind("m_pGuestNode", m_pGuestNode);
}

eng::ControlCallback TopListNode::onResolveControlSelector(eng::Ref* target, const char* name) {
    if (target != this || std::strcmp(name, "onConnect") != 0) return nullptr;
    return [this](eng::Ref* sender, eng::ControlEvent event) { onConnect(sender, event); };
}

void TopListNode::onNodeLoaded(eng::Node* node, eng::NodeLoader* /*loader*/) {
    if (node != this) return;
    layoutmembers::Checker check("TopListNode", SOURCE, "onAssignMember", __LINE__);
    check("m_pGuestNode", m_pGuestNode);
}

void TopListNode::onEnter() {
    eng::Node::onEnter();
    if (!m_listHolder) {
        m_listHolder = eng::Node::create();
        m_listHolder->setPosition(eng::Vec2(0, 0));
        addChild(m_listHolder.get());
    }
    showGuestNodeBySession();
    eng::NotificationCenter* center = eng::NotificationCenter::getInstance();
    center->addObserver(this, "fb_login_success", [this](eng::Ref* sender) { fbLoginSuccessNotification(sender); });
    center->addObserver(this, "net_fetchfriendsscore_success",
                        [this](eng::Ref* sender) { synFriendsScoreNotification(sender); });
    if (social::SocialNetwork::getInstance()->isSessionActive()) buildFriendList();
}

void TopListNode::onExit() {
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    eng::Node::onExit();
}

void TopListNode::showGuestNodeBySession() {
    if (m_pGuestNode) m_pGuestNode->setVisible(!social::SocialNetwork::getInstance()->isSessionActive());
}

void TopListNode::fbLoginSuccessNotification(eng::Ref* /*sender*/) { showGuestNodeBySession(); }

void TopListNode::synFriendsScoreNotification(eng::Ref* /*sender*/) { buildFriendList(); }

void TopListNode::onConnect(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    eng::log("onConnect");
    social::SocialNetwork::getInstance()->login(false);
}

// Hand-off: the cards of the friends' scores for this level in a horizontal scroll list
// (built with the friends' ranking); the holder is emptied so a rebuild never duplicates.
void TopListNode::buildFriendList() {
    if (m_listHolder) m_listHolder->removeAllChildren();
}

TopListNodeLoader* TopListNodeLoader::loader() {
    auto* loader = new TopListNodeLoader();
    loader->autorelease();
    return loader;
}

eng::Node* TopListNodeLoader::createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) {
    return TopListNode::create();
}
