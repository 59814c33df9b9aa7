// A social network that lives on this machine: accounts, friendships, app requests and wall
// posts in a LocalSocialStore folder that every game instance on the machine may share, so
// two players here can send each other hearts. Logging in opens a session for the configured
// account (created on first use); the session is remembered in the persistent settings
// ("social_session") like a real network's saved login. Profile pictures are copied from the
// store into "social_photos/" under the writable folder, as a download would save them.
//
// Every operation does its work at the start of the next Director step and reports to the
// delegate then, on the main thread. A request without recipients goes to the ones the
// recipient picker chooses (default: every friend who plays for requests between players,
// every friend who does not play yet for invitations; nobody means the dialog was
// cancelled).
#pragma once

#include "social/SocialNetwork.h"
#include "social/local/LocalSocialConfig.h"
#include "social/local/LocalSocialStore.h"

#include <functional>
#include <memory>

namespace social {

class LocalSocialNetwork : public SocialNetwork {
  public:
    // (kind, the friends who may receive it) -> the ids chosen.
    using RecipientPicker =
        std::function<std::vector<std::string>(int kind, const std::vector<LocalAccount>&)>;

    explicit LocalSocialNetwork(const LocalSocialConfig& config);
    ~LocalSocialNetwork() override;

    LocalSocialStore& store() { return m_store; }
    const std::string& userName() const { return m_userName; }
    void setRecipientPicker(RecipientPicker picker) { m_picker = std::move(picker); }

    void setDelegate(SocialDelegate* delegate) override { m_delegate = delegate; }
    SocialDelegate* getDelegate() const override { return m_delegate; }
    bool isSessionActive() const override { return m_sessionOpen; }
    void login(bool publishPermission) override;
    void logout() override;
    void fetchUserDetails(bool withEmail) override;
    SocialUser* getCurrentUser() const override { return m_currentUser.get(); }
    void setCurrentUser(SocialUser* user) override { m_currentUser = user; }
    void getUserProfilePicture(eng::Ref* target, bool refresh, PhotoCallback callback) override;
    void getFriendProfilePicture(SocialFriend* friendRecord, eng::Ref* target, bool refresh,
                                 PhotoCallback callback) override;
    void checkIncomingRequests() override;
    SocialRequestManager* getRequestManager() override { return &m_requests; }
    void getFriends(int kind, int firstIndex, int maxCount) override;
    void sendRequestToFriends(int kind, const std::string& message,
                              const std::vector<std::string>* recipients, const RequestData* data,
                              const std::string& title) override;
    void postOnWall(const std::string& heading, const std::string& caption, const std::string& message,
                    const std::string& description, const std::string& pictureUrl,
                    const std::string& deepLink) override;

    // Where downloaded pictures are saved.
    static std::string photoFolder();

  private:
    // Runs work at the next step, unless this network is gone by then.
    void later(std::function<void()> work);
    void deliverPicture(const std::string& id, eng::Ref* target, bool refresh, PhotoCallback callback);
    std::string savePicture(const std::string& id, bool refresh);

    LocalSocialStore m_store;
    std::string m_userName;
    SocialDelegate* m_delegate = nullptr;
    bool m_sessionOpen = false;
    bool m_publishPermission = false;
    eng::RefPtr<SocialUser> m_currentUser;
    SocialRequestManager m_requests;
    RecipientPicker m_picker;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace social
