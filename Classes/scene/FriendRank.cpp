/*
 * Fills and runs one card of the friends' ranking. node() reads the layout, during which the
 * labels, photo container and heart button are bound by name, and then writes the person's data
 * into whichever members were found. The stored id ties the rest together: it decides whether the
 * heart button is hidden, which photo notifications concern this card and who receives a heart.
 * Photos from node() and from notifications both go through showPhoto.
 */
#include "scene/FriendRank.h"

#include "platform/AudioHelper.h"
#include "scene/LayoutMembers.h"
#include "social/FBHandler.h"
#include "social/HeartMessages.h"
#include "social/SocialNetwork.h"

#include "base/Log.h"
#include "base/String.h"
#include "layout/ControlButton.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "platform/NotificationCenter.h"
#include "scene/LabelBMFont.h"
#include "scene/LabelTTF.h"
#include "scene/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr const char* SOURCE = "Classes/scene/FriendRank.cpp";

// The longest int, -2147483648, needs 11 characters and a terminator, so 16 bytes are enough.
std::string number(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}
} // namespace

FriendRank* FriendRank::create() {
    auto* card = new FriendRank();
    card->init();
    card->autorelease();
    return card;
}

FriendRank* FriendRank::node(const std::string& id, const std::string& name, int rank, int score,
                             const std::string& photoPath) {
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader("FriendRank", FriendRankLoader::loader());
    eng::LayoutReader* reader = eng::LayoutReader::create(library);
    auto* card = dynamic_cast<FriendRank*>(reader->readNodeGraphFromFile(LAYOUT));
    if (!card) {
        eng::log("FriendRank: cannot read %s", LAYOUT);
        return nullptr;
    }
    card->m_fbid = id;
    if (card->m_pRankLabel)
        card->m_pRankLabel->setString(number(rank));
    if (card->m_pScoreLabel)
        card->m_pScoreLabel->setString(number(score));
    if (card->m_pNameLabel)
        card->m_pNameLabel->setString(name);
    if (card->m_pHeartButton) {
        card->m_pHeartButton->setTouchPriority(HEART_TOUCH_PRIORITY);
        social::SocialUser* user = social::SocialNetwork::getInstance()->getCurrentUser();
        // Hides the button on the player's own card. Without a current user no card can be
        // recognised as the player's, and the button stays visible.
        if (user && user->getProfileID() == id)
            card->m_pHeartButton->setVisible(false);
    }
    // showPhoto empties the container even for an empty path, so this test keeps whatever the
    // layout placed there when no photo is known.
    if (!photoPath.empty())
        card->showPhoto(photoPath);
    return card;
}

bool FriendRank::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this)
        return false;
    layoutmembers::Binder bind(memberName, node, SOURCE, __FUNCTION__, __LINE__);
    return bind("m_pAvatarContainer", m_pAvatarContainer) || bind("m_pRankLabel", m_pRankLabel) ||
           bind("m_pScoreLabel", m_pScoreLabel) || bind("m_pNameLabel", m_pNameLabel) ||
           bind("m_pHeartButton", m_pHeartButton);
}

eng::ControlCallback FriendRank::onResolveControlSelector(eng::Ref* target, const char* name) {
    if (target != this || std::strcmp(name, "onHeart") != 0)
        return nullptr;
    return [this](eng::Ref* sender, eng::ControlEvent event) { onHeart(sender, event); };
}

void FriendRank::onNodeLoaded(eng::Node* node, eng::NodeLoader* /*loader*/) {
    if (node != this)
        return;
    layoutmembers::Checker check("FriendRank", SOURCE, "onAssignMember", __LINE__);
    check("m_pAvatarContainer", m_pAvatarContainer);
    check("m_pRankLabel", m_pRankLabel);
    check("m_pScoreLabel", m_pScoreLabel);
    check("m_pNameLabel", m_pNameLabel);
    check("m_pHeartButton", m_pHeartButton);
}

// The observer's callback holds a bare this, so it is registered only for the time on the stage
// and taken back in onExit. A notification sent while the card is off the stage is missed.
void FriendRank::onEnter() {
    eng::Node::onEnter();
    eng::NotificationCenter::getInstance()->addObserver(
        this, "fb_getfriend_photo", [this](eng::Ref* sender) { getFriendPhotoNotification(sender); });
}

void FriendRank::onExit() {
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    eng::Node::onExit();
}

// A notification reaches each card on the stage, so a card compares the id with its own and
// ignores the others. A null sender or one that is not an eng::String fails the cast and is
// ignored too.
void FriendRank::getFriendPhotoNotification(eng::Ref* sender) {
    auto* id = dynamic_cast<eng::String*>(sender);
    if (!id || id->getString() != m_fbid)
        return;
    social::SocialFriend* record = FBHandler::m_instance.getFriend(m_fbid);
    // A person without a friend record gives an empty path, which clears the photo.
    showPhoto(record ? record->getPhotoPath() : std::string());
}

void FriendRank::showPhoto(const std::string& path) {
    if (!m_pAvatarContainer)
        return;
    // Cleared before the new file is tried, so photos never pile up, and a file that cannot be
    // loaded leaves the container empty.
    m_pAvatarContainer->removeAllChildren();
    if (path.empty())
        return;
    eng::Sprite* photo = eng::Sprite::create(path);
    if (!photo)
        return;
    // Centred in the container and shrunk to fit it.
    const eng::Size box = m_pAvatarContainer->getContentSize();
    const eng::Size size = photo->getContentSize();
    photo->setPosition(eng::Vec2(box.width / 2, box.height / 2));
    // The smaller ratio makes both sides fit and keeps the proportions: a 100x200 photo in a 50x50
    // box gets min(0.5, 0.25) = 0.25 and shows as 25x50. The cap of 1 keeps a 40x40 photo at its
    // own size instead of enlarging it by 1.25. The size tests prevent a division by zero.
    if (box.width > 0 && box.height > 0 && size.width > 0 && size.height > 0)
        photo->setScale(std::min(1.0f, std::min(box.width / size.width, box.height / size.height)));
    m_pAvatarContainer->addChild(photo);
}

void FriendRank::onHeart(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    AudioHelper::getInstance().playSoundEffect(sound::BUTTON);
    // The request goes to this one person, with the data entry marking it as a given heart; the
    // card itself does not change.
    const std::vector<std::string> recipients{m_fbid};
    const social::RequestData data{{heartmessages::GIVE_KEY, "1"}};
    social::SocialNetwork::getInstance()->sendRequestToFriends(
        social::SocialNetwork::REQUEST_GIFT, HEART_MESSAGE, &recipients, &data, HEART_TITLE);
}

FriendRankLoader* FriendRankLoader::loader() {
    auto* loader = new FriendRankLoader();
    loader->autorelease();
    return loader;
}

eng::Node* FriendRankLoader::createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) {
    return FriendRank::create();
}
