// A social network for tests that records the wall posts and logins asked of it; its session
// is open or closed, and its current user present or not, as the test says.
#pragma once

#include "social/SocialNetwork.h"

#include "base/RefPtr.h"

#include <string>
#include <vector>

namespace testsupport {

// Answers from plain fields and never calls the delegate or a photo callback, so code under test
// sees no result until the test reports one through getDelegate(). Session, user and login count
// are independent: no call here changes one because of another.
class RecordingSocialNetwork : public social::SocialNetwork {
public:
    struct Post {
        // Filled by position in postOnWall(); all six are strings, so a changed order would still
        // compile and mix up the texts.
        std::string heading, caption, message, description, picture, link;
    };
    bool session = false;
    eng::RefPtr<social::SocialUser> user;
    int logins = 0;
    std::vector<Post> posts;

    void setDelegate(social::SocialDelegate* d) override { m_delegate = d; }
    social::SocialDelegate* getDelegate() const override { return m_delegate; }
    bool isSessionActive() const override { return session; }
    // Leaves session as it was: after two calls on a fresh object logins is 2 and
    // isSessionActive() still false.
    void login(bool) override { ++logins; }
    void logout() override {}
    void fetchUserDetails(bool) override {}
    social::SocialUser* getCurrentUser() const override { return user.get(); }
    // The RefPtr keeps the user alive while it is set here.
    void setCurrentUser(social::SocialUser* u) override { user = u; }
    void getUserProfilePicture(eng::Ref*, bool, social::PhotoCallback) override {}
    void getFriendProfilePicture(social::SocialFriend*, eng::Ref*, bool, social::PhotoCallback) override {}
    void checkIncomingRequests() override {}
    // Callers get null whatever the session state.
    social::SocialRequestManager* getRequestManager() override { return nullptr; }
    void getFriends(int, int, int) override {}
    void sendRequestToFriends(int, const std::string&, const std::vector<std::string>*, const social::RequestData*,
                              const std::string&) override {}
    void postOnWall(const std::string& heading, const std::string& caption, const std::string& message,
                    const std::string& description, const std::string& picture, const std::string& link) override {
        posts.push_back({heading, caption, message, description, picture, link});
    }

private:
    social::SocialDelegate* m_delegate = nullptr;
};

} // namespace testsupport
