// The social network as the game sees it: one shared object for the process, reporting to one
// delegate. The game uses only this interface; a backend (the local network of this machine,
// or a platform's own) is installed at start-up with setInstance. Without one, the local
// network configured from the settings is used (see local/LocalSocialNetwork.h).
//
// Every operation returns at once; its result reaches the delegate (or the given call-back)
// on the main thread at a later Director step.
#pragma once

#include "social/SocialDelegate.h"
#include "social/SocialFriend.h"
#include "social/SocialRequest.h"
#include "social/SocialRequestManager.h"
#include "social/SocialUser.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Ref;
class Sprite;
} // namespace eng

namespace social {

// A profile picture arrived: a sprite of it (null when it could not be shown) and the id of
// its owner.
using PhotoCallback = std::function<void(eng::Sprite* sprite, const std::string& id)>;

class SocialNetwork {
  public:
    // Result codes.
    static constexpr int SESSION_OPENED = 200;
    static constexpr int SESSION_CLOSED = 201;
    static constexpr int RESULT_OK = 200;
    static constexpr int NOT_LOGGED_IN = 401;
    static constexpr int LOGIN_FAILED = 403;
    static constexpr int NETWORK_ERROR = 500;
    static constexpr int REQUEST_SENT = 502;
    static constexpr int REQUEST_CANCELLED = 503;
    static constexpr int REQUEST_FAILED = 504;

    // Friend list kinds: every friend, or only the friends who play the game.
    static constexpr int FRIENDS_ALL = 0;
    static constexpr int FRIENDS_PLAYING = 1;
    // Request kinds: requests between players (hearts) and invitations to the game.
    static constexpr int REQUEST_GIFT = 0;
    static constexpr int REQUEST_INVITE = 2;

    static SocialNetwork* getInstance();
    // Replaces the shared object (null drops it; the next getInstance makes the default).
    static void setInstance(std::unique_ptr<SocialNetwork> network);

    virtual ~SocialNetwork() = default;

    virtual void setDelegate(SocialDelegate* delegate) = 0;
    virtual SocialDelegate* getDelegate() const = 0;

    virtual bool isSessionActive() const = 0;
    // publishPermission asks for the right to post as well.
    virtual void login(bool publishPermission) = 0;
    virtual void logout() = 0;
    virtual void fetchUserDetails(bool withEmail) = 0;
    virtual SocialUser* getCurrentUser() const = 0;
    virtual void setCurrentUser(SocialUser* user) = 0;
    // Saves the current user's picture to a local file (again even when saved before, with
    // refresh); then fbUserPhotoCallback and the call-back. target is kept alive until then.
    virtual void getUserProfilePicture(eng::Ref* target, bool refresh, PhotoCallback callback) = 0;
    virtual void getFriendProfilePicture(SocialFriend* friendRecord, eng::Ref* target, bool refresh,
                                         PhotoCallback callback) = 0;

    virtual void checkIncomingRequests() = 0;
    virtual SocialRequestManager* getRequestManager() = 0;
    virtual void getFriends(int kind, int firstIndex, int maxCount) = 0;

    // An app request with message, title and data to the given friends; with no recipients
    // (null) the player picks them.
    virtual void sendRequestToFriends(int kind, const std::string& message,
                                      const std::vector<std::string>* recipients, const RequestData* data,
                                      const std::string& title) = 0;

    virtual void postOnWall(const std::string& heading, const std::string& caption,
                            const std::string& message, const std::string& description,
                            const std::string& pictureUrl, const std::string& deepLink) = 0;
};

} // namespace social
