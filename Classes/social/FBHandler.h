// The game's delegate of the social network. It keeps the friend dictionary (every friend
// received during the process, by id, never removed), turns each result of the network into
// one of the game's notifications and chains the follow-up requests: details, incoming
// requests and friends after a login; pictures after details and friends; the friends'
// scores after each friend list.
//
// Notifications: "fb_login_success", "fb_logout", "fb_getdetail_success" (the user record),
// "fb_get_avatar_success", "fb_getfriend_photo" (an eng::String with the friend's id),
// "fb_getfriend_success" (the social::SocialFriendList), "fb_incomingRequest",
// "fb_invitefriend_success" (the social::SocialResultList).
//
// The handler is also a layer, never shown, that serves as the target object of picture
// requests. Main thread only.
#pragma once

#include "base/RefPtr.h"
#include "scene/Layer.h"
#include "social/SocialDelegate.h"
#include "social/SocialFriend.h"

#include <map>
#include <string>
#include <vector>

namespace eng {
class Sprite;
}

class FBHandler : public eng::Layer, public social::SocialDelegate {
  public:
    static FBHandler m_instance;

    using FriendDictionary = std::map<std::string, eng::RefPtr<social::SocialFriend>>;

    FBHandler() = default;

    // Becomes the network's delegate and starts with an empty friend dictionary.
    bool init() override;
    // With a session already open at start-up: the three follow-up requests of a login,
    // without any notification of its own.
    void requestSessionData();

    void fbSessionCallback(int code, const std::string& message) override;
    void fbUserDetailCallback(int code, const std::string& message, social::SocialUser* user) override;
    void fbFriendsCallback(int code, const std::string& message, social::SocialFriendList* friends) override;
    void fbUserPhotoCallback(const std::string& photoPath, const std::string& id) override;
    void fbIncomingRequestCallback(int code, const std::string& message, int count) override;
    void fbSendRequestCallback(int code, const std::string& message,
                               social::SocialResultList* result) override;
    // The call-back handed to both picture requests.
    void fbProfilePhotoCallback(eng::Sprite* sprite, const std::string& id);

    const FriendDictionary& getFriendDictionary() const { return m_friends; }
    // The record of a friend, or null.
    social::SocialFriend* getFriend(const std::string& id) const;
    // The ids of the dictionary, in its order.
    std::vector<std::string> getFriendIds() const;

    // Tests: forget every friend.
    void clearFriends() { m_friends.clear(); }

  private:
    void requestFollowUps();
    void announceFriendPhoto(const std::string& id);

    FriendDictionary m_friends;
};
