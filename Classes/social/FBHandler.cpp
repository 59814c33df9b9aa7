/*
 * Turns each call-back of the social network into a posted notification and starts the next
 * requests from inside those call-backs. The friend map is the shared state: the friends call-back
 * fills it, and the photo call-backs and the friends' score request read it. init has to run
 * before the rest, as it registers this object as the delegate that the network calls.
 */
#include "social/FBHandler.h"

#include "base/Log.h"
#include "base/String.h"
#include "platform/NotificationCenter.h"
#include "social/SocialNetwork.h"
#include "social/SynLevelScore.h"

FBHandler FBHandler::m_instance;

namespace {

social::SocialNetwork* network() {
    return social::SocialNetwork::getInstance();
}

void post(const char* name, eng::Ref* object = nullptr) {
    eng::NotificationCenter::getInstance()->postNotification(name, object);
}

constexpr int FRIENDS_KIND = social::SocialNetwork::FRIENDS_PLAYING;
constexpr int FRIENDS_MAX = 500;

} // namespace

bool FBHandler::init() {
    Layer::init();
    network()->setDelegate(this);
    m_friends.clear();
    return true;
}

// Tests nothing itself: requestSessionData checks for an active session first, and
// fbSessionCallback comes here only after SESSION_OPENED.
void FBHandler::requestFollowUps() {
    social::SocialNetwork* net = network();
    net->fetchUserDetails(false);
    net->checkIncomingRequests();
    net->getFriends(FRIENDS_KIND, 0, FRIENDS_MAX);
}

void FBHandler::requestSessionData() {
    if (network()->isSessionActive())
        requestFollowUps();
}

void FBHandler::fbSessionCallback(int code, const std::string& /*message*/) {
    if (code == social::SocialNetwork::SESSION_OPENED) {
        eng::log("Facebook Login Success");
        requestFollowUps();
        post("fb_login_success");
    } else {
        // Any code other than SESSION_OPENED is announced as a logout.
        post("fb_logout");
    }
}

void FBHandler::fbUserDetailCallback(int /*code*/, const std::string& /*message*/, social::SocialUser* user) {
    if (!user)
        return;
    // The local reference keeps the record alive while it is handed to the network and to the
    // observers of the notification.
    eng::RefPtr<social::SocialUser> keep(user);
    // Has to come before the picture request, because fbProfilePhotoCallback compares the arriving
    // id with the current user and gives up when there is none.
    network()->setCurrentUser(user);
    post("fb_getdetail_success", user);
    eng::RefPtr<FBHandler> self(this);
    network()->getUserProfilePicture(this, true, [self](eng::Sprite* sprite, const std::string& id) {
        self->fbProfilePhotoCallback(sprite, id);
    });
}

void FBHandler::fbFriendsCallback(int /*code*/, const std::string& /*message*/,
                                  social::SocialFriendList* friends) {
    eng::RefPtr<social::SocialFriendList> keep(friends);
    eng::RefPtr<FBHandler> self(this);
    if (friends) {
        for (const auto& f : friends->items()) {
            if (!f)
                continue;
            // Stored before the picture is requested, since the photo call-back announces only ids
            // it finds in the map. A friend received again replaces the older record under the
            // same id.
            m_friends[f->getFBID()] = f;
            network()->getFriendProfilePicture(f.get(), this, false,
                                               [self](eng::Sprite* sprite, const std::string& id) {
                                                   self->fbProfilePhotoCallback(sprite, id);
                                               });
        }
    }
    // Comes after the loop because the request takes its ids from the map. It also runs for a null
    // list, with the ids gathered earlier, and the notification then carries null.
    SynLevelScore::m_instance.fetchFriendsScore();
    post("fb_getfriend_success", friends);
}

// The id must already be in the map, because the record is used without a null test; both photo
// call-backs look it up first.
void FBHandler::announceFriendPhoto(const std::string& id) {
    social::SocialFriend* f = getFriend(id);
    post("fb_getfriend_photo", eng::String::create(id));
    eng::log("Downloaded photo for = %s", f->getName().c_str());
}

void FBHandler::fbProfilePhotoCallback(eng::Sprite* /*sprite*/, const std::string& id) {
    social::SocialUser* user = network()->getCurrentUser();
    if (!user)
        return;
    if (id == user->getProfileID()) {
        post("fb_get_avatar_success");
    } else if (getFriend(id)) {
        announceFriendPhoto(id);
    }
}

void FBHandler::fbUserPhotoCallback(const std::string& photoPath, const std::string& id) {
    social::SocialUser* user = network()->getCurrentUser();
    const std::string currentId = user ? user->getProfileID() : std::string();
    eng::log("fbID = %s", id.c_str());
    eng::log("userPhotoPath = %s", photoPath.c_str());
    eng::log("currentUserId = %s", currentId.c_str());
    if (photoPath.empty())
        return;
    // Without a user, currentId is empty and would equal an empty id, so the test of the pointer
    // is what prevents a null dereference here.
    if (user && id == currentId) {
        user->setUserPhotoPath(photoPath);
        post("fb_get_avatar_success");
    } else if (social::SocialFriend* f = getFriend(id)) {
        f->setPhotoPath(photoPath);
        announceFriendPhoto(id);
    }
}

void FBHandler::fbIncomingRequestCallback(int /*code*/, const std::string& /*message*/, int /*count*/) {
    eng::log("FBHandler::fbIncomingRequestCallback");
    post("fb_incomingRequest");
}

void FBHandler::fbSendRequestCallback(int code, const std::string& /*message*/,
                                      social::SocialResultList* result) {
    if (code == social::SocialNetwork::REQUEST_SENT)
        post("fb_invitefriend_success", result);
}

// The map keeps ownership: the pointer lasts only as long as the entry, unless the caller takes a
// reference.
social::SocialFriend* FBHandler::getFriend(const std::string& id) const {
    auto at = m_friends.find(id);
    return at == m_friends.end() ? nullptr : at->second.get();
}

// The order is that of string keys, so "10" comes before "9".
std::vector<std::string> FBHandler::getFriendIds() const {
    std::vector<std::string> ids;
    ids.reserve(m_friends.size());
    for (const auto& kv : m_friends)
        ids.push_back(kv.first);
    return ids;
}
