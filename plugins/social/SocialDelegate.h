// What the social network reports back, always on the main thread and never inside the call
// that asked for it. Every report has an empty default, so a delegate overrides only what it
// uses. Codes: see SocialNetwork.
#pragma once

#include "social/SocialFriend.h"
#include "social/SocialUser.h"

#include <string>

namespace eng {
class Sprite;
}

namespace social {

class SocialDelegate {
  public:
    virtual ~SocialDelegate() = default;

    // Log in and log out: SESSION_OPENED, or another code when the session is not open.
    virtual void fbSessionCallback(int /*code*/, const std::string& /*message*/) {}
    // The player's details; user is null when they could not be fetched.
    virtual void fbUserDetailCallback(int /*code*/, const std::string& /*message*/, SocialUser* /*user*/) {}
    virtual void fbFriendsCallback(int /*code*/, const std::string& /*message*/,
                                   SocialFriendList* /*friends*/) {}
    // A profile picture was saved to photoPath (empty when none could be saved) for id.
    virtual void fbUserPhotoCallback(const std::string& /*photoPath*/, const std::string& /*id*/) {}
    // A check of incoming requests finished; the request manager holds the result.
    virtual void fbIncomingRequestCallback(int /*code*/, const std::string& /*message*/, int /*count*/) {}
    // REQUEST_SENT with the ids the request went to, or another code when nothing was sent.
    virtual void fbSendRequestCallback(int /*code*/, const std::string& /*message*/,
                                       SocialResultList* /*result*/) {}
    // Other results (a wall post).
    virtual void fbMessageCallback(int /*code*/, const std::string& /*message*/) {}
};

} // namespace social
