/*
 * Turns the scores stored for one level into a row of ranking cards and keeps that row current
 * while the strip is on stage. Entering the stage prepares the list holder, registers two
 * notification observers and, with a session open, builds the list at once. A login notification
 * only switches the invitation, while a friends' score notification rebuilds the cards. Each build
 * gathers and sorts the entries first, then lays the cards out in a container that a scroll list
 * shows. Set the level before the strip enters the stage, because setting it does not trigger a
 * rebuild.
 */
#include "scene/TopListNode.h"

#include "database/DBHandler.h"
#include "scene/FriendRank.h"
#include "scene/LayoutMembers.h"
#include "scene/TapRoutingScrollView.h"
#include "social/FBHandler.h"
#include "social/SocialNetwork.h"
#include "social/SynLevelScore.h"

#include "base/Log.h"
#include "platform/NotificationCenter.h"

#include <json/value.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr const char* SOURCE = "Classes/scene/TopListNode.cpp";
constexpr int LIST_TOUCH_PRIORITY = -129;
constexpr float CARD_MARGIN_X = 5;
constexpr float CARD_Y = 20;

// The best score of one friend on the level, from the friends' document: false when the
// document has no usable number for it.
bool friendScore(const Json::Value& document, const std::string& id, const char* key, int& score) {
    // The object test comes first because JsonCpp's isMember is only valid on an object or null
    // value.
    if (!document.isObject() || !document.isMember(id)) return false;
    const Json::Value& scores = document[id];
    if (!scores.isObject() || !scores.isMember(key)) return false;
    const Json::Value& value = scores[key];
    // Fractions, strings and null are refused, and so is an integer outside the int range such as
    // 3000000000, on which asInt would fail.
    if (!value.isIntegral() || !value.isConvertibleTo(Json::intValue)) return false;
    score = value.asInt();
    return true;
}
} // namespace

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
    // The holder survives leaving the stage, so entering again reuses it instead of adding a
    // second one.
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
    // Pairs with the registrations in onEnter, which run on every entry; the observers' callbacks
    // capture this strip.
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

ScrollView* TopListNode::getScrollView() const {
    if (!m_listHolder || m_listHolder->getChildrenCount() == 0) return nullptr;
    // The front child is the scroll list, since a build empties the holder and then adds nothing
    // else to it.
    return dynamic_cast<ScrollView*>(m_listHolder->getChildren().front().get());
}

std::vector<FBidScore> TopListNode::collectScores(int level) {
    std::vector<FBidScore> scores;
    char key[16];
    // Level 7 gives "L007_score"; a level above 999 simply uses more digits.
    std::snprintf(key, sizeof key, "L%03d_score", level);
    // A copy: a reply arriving while the cards are made must not change the document under us.
    const Json::Value document = SynLevelScore::m_instance.getFriendsScore();
    // Walking the dictionary rather than the document leaves out ids that are not friends, and
    // friends without a usable score.
    for (const auto& entry : FBHandler::m_instance.getFriendDictionary()) {
        int score = 0;
        if (friendScore(document, entry.first, key, score)) scores.emplace_back(entry.first, score);
    }
    const int own = DBHandler::m_instance.getLevelScore(level);
    social::SocialUser* user = social::SocialNetwork::getInstance()->getCurrentUser();
    if (user && own > 0) scores.emplace_back(user->getProfileID(), own);
    // Entries that compare equal keep their insertion order, so the player, appended last, follows
    // friends with an equal entry.
    std::stable_sort(scores.begin(), scores.end());
    return scores;
}

// The cards from nothing: the holder is emptied first, so a rebuild never duplicates one.
void TopListNode::buildFriendList() {
    if (!m_listHolder) return;
    m_listHolder->removeAllChildren();
    social::SocialUser* user = social::SocialNetwork::getInstance()->getCurrentUser();
    const std::vector<FBidScore> scores = collectScores(m_level);

    eng::Node* container = eng::Node::create();
    for (size_t i = 0; i < scores.size(); ++i) {
        const FBidScore& entry = scores[i];
        const int rank = static_cast<int>(i) + 1;
        FriendRank* card = nullptr;
        if (user && entry.fbid == user->getProfileID()) {
            card = FriendRank::node(entry.fbid, user->getFullName(), rank, entry.score, user->getUserPhotoPath());
        } else {
            // A friend without a record still gets a card, with an empty name and photo path.
            social::SocialFriend* record = FBHandler::m_instance.getFriend(entry.fbid);
            card = FriendRank::node(entry.fbid, record ? record->getName() : std::string(), rank, entry.score,
                                    record ? record->getPhotoPath() : std::string());
        }
        if (!card) continue;
        const float width = card->getContentSize().width;
        // With cards 100 wide, the third (i = 2) sits at x = 5 + 2 * 100 = 205, and the container
        // becomes 3 * 100 + 5 = 305 wide, exactly its right edge. This relies on all cards having
        // the same width.
        card->setPosition(eng::Vec2(CARD_MARGIN_X + static_cast<float>(i) * width, CARD_Y));
        container->addChild(card);
        container->setContentSize(
            eng::Size(static_cast<float>(i + 1) * width + CARD_MARGIN_X, getContentSize().height));
    }

    TapRoutingScrollView* list = TapRoutingScrollView::create(getContentSize(), container);
    // The holder is already empty here, so after this return getScrollView gives nullptr.
    if (!list) return;
    list->setDirection(ScrollView::DIRECTION_HORIZONTAL);
    list->setClippingToBounds(true);
    list->setPosition(eng::Vec2(0, 0));
    list->setTouchPriority(LIST_TOUCH_PRIORITY);
    // Every rebuild starts again at the left end, whatever the player had scrolled to.
    list->setContentOffset(eng::Vec2(0, 0));
    m_listHolder->addChild(list);
}

TopListNodeLoader* TopListNodeLoader::loader() {
    auto* loader = new TopListNodeLoader();
    loader->autorelease();
    return loader;
}

eng::Node* TopListNodeLoader::createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) {
    return TopListNode::create();
}
