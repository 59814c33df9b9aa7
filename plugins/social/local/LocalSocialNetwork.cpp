/*
 * Plays the part of a social network on top of a store of accounts, friendships, requests and
 * posts. Public calls copy what they need and queue the work through later; the queued work checks
 * the session, uses the store and reports to the delegate. The session flag is therefore read when
 * the work runs, not when the call is made. Incoming requests pass through the request manager,
 * whose consumer deletes them from the store.
 */
#include "social/local/LocalSocialNetwork.h"

#include "base/Log.h"
#include "director/Director.h"
#include "director/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "scene/Sprite.h"

#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace social {

namespace {

// Holds the user name of the open session: login writes it, logout removes it and the constructor
// compares it.
const char* const SESSION_KEY = "social_session";

bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    // The temporary lies beside the target, so the rename stays within one folder and replaces the
    // target in one step. The process id keeps two running games from writing the same temporary.
    const std::string temp = to + ".tmp." + std::to_string(getpid());
    {
        // The inner block closes the stream, flushing it, before the rename. Inserting no
        // characters sets the fail bit, so an empty source counts as a failed copy.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        if (!out.good()) {
            std::remove(temp.c_str());
            return false;
        }
    }
    return std::rename(temp.c_str(), to.c_str()) == 0;
}

SocialFriend* friendFrom(const LocalAccount& account) {
    return SocialFriend::create(account.id, account.name, account.played);
}

} // namespace

LocalSocialNetwork::LocalSocialNetwork(const LocalSocialConfig& config)
    : m_store(config.storeFolder), m_userName(config.userName) {
    // A saved session counts only for the account this instance is configured for.
    const std::string saved = eng::UserDefault::getInstance()->getStringForKey(SESSION_KEY, "");
    // Filled only to learn whether the account still exists. A session saved for ann does not open
    // for an instance configured as ben, nor for an account gone from the store.
    LocalAccount account;
    m_sessionOpen = !saved.empty() && saved == m_userName && m_store.getAccount(m_userName, account);
    // Runs inside consumeItem. The id text was made from the store's number in
    // checkIncomingRequests, so atoll gives that number back. A failed delete is only logged; the
    // request stays consumed.
    m_requests.setConsumer([this](SocialRequest* request) {
        long long id = std::atoll(request->getRequestID().c_str());
        if (!m_store.deleteRequest(id, m_userName))
            eng::log("SOCIAL: request %s was already gone from the network", request->getRequestID().c_str());
    });
}

LocalSocialNetwork::~LocalSocialNetwork() {
    *m_alive = false;
}

std::string LocalSocialNetwork::photoFolder() {
    return eng::FileUtils::getInstance().getWritablePath() + "social_photos/";
}

// The queued functions hold a bare this, so they must go through here: the weak token lets them
// find out that the network was destroyed, for example by setInstance, before their turn came.
void LocalSocialNetwork::later(std::function<void()> work) {
    std::weak_ptr<bool> alive = m_alive;
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [alive, work = std::move(work)] {
            // Either sign of the end is enough: the flag is gone, or the destructor has set it to
            // false.
            auto token = alive.lock();
            if (token && *token)
                work();
        });
}

void LocalSocialNetwork::login(bool publishPermission) {
    later([this, publishPermission] {
        // The session changes only when this work runs. A failure also closes a session that was
        // open before, and the saved key is written only after success.
        const bool ok = m_store.ensureAccount(m_userName, "", true);
        if (!ok) {
            m_sessionOpen = false;
            eng::log("SOCIAL: login as \"%s\" failed", m_userName.c_str());
            if (m_delegate)
                m_delegate->fbSessionCallback(LOGIN_FAILED, "login failed");
            return;
        }
        m_sessionOpen = true;
        m_publishPermission = publishPermission;
        eng::UserDefault::getInstance()->setStringForKey(SESSION_KEY, m_userName);
        if (m_delegate)
            m_delegate->fbSessionCallback(SESSION_OPENED, "session opened");
    });
}

void LocalSocialNetwork::logout() {
    // State is dropped at once and only the report waits, so a friends or details call queued
    // earlier finds the session closed and answers NOT_LOGGED_IN.
    m_sessionOpen = false;
    m_currentUser = nullptr;
    m_requests.clear();
    eng::UserDefault::getInstance()->removeKey(SESSION_KEY);
    later([this] {
        if (m_delegate)
            m_delegate->fbSessionCallback(SESSION_CLOSED, "session closed");
    });
}

void LocalSocialNetwork::fetchUserDetails(bool withEmail) {
    later([this, withEmail] {
        LocalAccount account;
        if (!m_sessionOpen || !m_store.getAccount(m_userName, account)) {
            if (m_delegate)
                m_delegate->fbUserDetailCallback(NOT_LOGGED_IN, "not logged in", nullptr);
            return;
        }
        // The RefPtr keeps the record alive during the report. It is not made the current user
        // here; that is left to setCurrentUser.
        eng::RefPtr<SocialUser> user(
            SocialUser::create(account.id, account.name, withEmail ? account.email : ""));
        // A new record starts without a picture path, so the one already known for the same
        // account is carried over.
        if (m_currentUser && m_currentUser->getProfileID() == account.id)
            user->setUserPhotoPath(m_currentUser->getUserPhotoPath());
        if (m_delegate)
            m_delegate->fbUserDetailCallback(RESULT_OK, "user details", user.get());
    });
}

// Returns the local path, or an empty text on failure. Without refresh, a readable saved copy is
// returned and the store is not asked.
std::string LocalSocialNetwork::savePicture(const std::string& id, bool refresh) {
    const std::string folder = photoFolder();
    // A folder that exists already is the normal case after the first picture, not an error.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return std::string();
    const std::string path = folder + id + ".png";
    if (!refresh && ::access(path.c_str(), R_OK) == 0)
        return path;
    const std::string source = m_store.picturePath(id);
    // With refresh, a failed copy gives an empty result even when an older picture is there; that
    // older file is left untouched.
    if (source.empty() || !copyFile(source, path))
        return std::string();
    return path;
}

void LocalSocialNetwork::deliverPicture(const std::string& id, eng::Ref* target, bool refresh,
                                        PhotoCallback callback) {
    // The queued work holds this reference, so the target cannot be destroyed before the call-back
    // has run.
    eng::RefPtr<eng::Ref> keep(target);
    later([this, id, keep, refresh, callback] {
        LocalAccount account;
        // Pictures are given out only for the player's own account and for friends, and only while
        // the session is open; the account must also exist.
        const bool known = m_sessionOpen && m_store.getAccount(id, account) &&
                           (id == m_userName || m_store.areFriends(m_userName, id));
        const std::string path = known ? savePicture(id, refresh) : std::string();
        if (path.empty())
            eng::log("SOCIAL: no profile picture for \"%s\"", id.c_str());
        // The delegate hears of both outcomes, with an empty path for failure. The call-back runs
        // only when a picture was saved, and after the delegate.
        if (m_delegate)
            m_delegate->fbUserPhotoCallback(path, id);
        if (path.empty() || !callback)
            return;
        eng::Sprite* sprite = eng::Sprite::create(path);
        callback(sprite, id);
    });
}

void LocalSocialNetwork::getUserProfilePicture(eng::Ref* target, bool refresh, PhotoCallback callback) {
    // Before a current user is set, the configured name serves as the id.
    deliverPicture(m_currentUser ? m_currentUser->getProfileID() : m_userName, target, refresh,
                   std::move(callback));
}

void LocalSocialNetwork::getFriendProfilePicture(SocialFriend* friendRecord, eng::Ref* target, bool refresh,
                                                 PhotoCallback callback) {
    // A null friend ends here, with no report to the delegate or the call-back.
    if (!friendRecord)
        return;
    deliverPicture(friendRecord->getFBID(), target, refresh, std::move(callback));
}

void LocalSocialNetwork::checkIncomingRequests() {
    later([this] {
        if (!m_sessionOpen) {
            if (m_delegate)
                m_delegate->fbIncomingRequestCallback(NOT_LOGGED_IN, "not logged in", 0);
            return;
        }
        std::vector<eng::RefPtr<SocialRequest>> found;
        for (const LocalRequest& r : m_store.requestsTo(m_userName)) {
            LocalAccount sender;
            // A sender whose account cannot be read still gets a record, with the id as its name
            // and marked as not playing, so the request is not lost.
            if (!m_store.getAccount(r.from, sender))
                sender = LocalAccount{r.from, r.from, "", false};
            found.emplace_back(SocialRequest::create(std::to_string(r.id), friendFrom(sender), r.kind,
                                                     r.message, r.title, r.data));
        }
        m_requests.setRequests(found);
        // Counted after the merge, not from found: if the store gives three and one of them was
        // consumed already, the count is two.
        const int count = static_cast<int>(m_requests.getPendingRequests().size());
        if (m_delegate)
            m_delegate->fbIncomingRequestCallback(RESULT_OK, "incoming requests", count);
    });
}

void LocalSocialNetwork::getFriends(int kind, int firstIndex, int maxCount) {
    later([this, kind, firstIndex, maxCount] {
        // Made before the session check, so the delegate gets an empty list rather than null when
        // not logged in.
        eng::RefPtr<SocialFriendList> list(SocialFriendList::create());
        if (!m_sessionOpen) {
            if (m_delegate)
                m_delegate->fbFriendsCallback(NOT_LOGGED_IN, "not logged in", list.get());
            return;
        }
        int index = 0;
        for (const LocalAccount& f : m_store.friendsOf(m_userName)) {
            // Filtering comes before counting, so firstIndex counts only friends of the wanted
            // kind. With A, C and D playing and B not, FRIENDS_PLAYING from index 1 with at most 1
            // skips A and B, adds C and stops at D.
            if (kind == FRIENDS_PLAYING && !f.played)
                continue;
            if (index++ < firstIndex)
                continue;
            // A negative maxCount means no limit; 0 gives an empty list.
            if (maxCount >= 0 && static_cast<int>(list->count()) >= maxCount)
                break;
            list->add(friendFrom(f));
        }
        if (m_delegate)
            m_delegate->fbFriendsCallback(RESULT_OK, "friends", list.get());
    });
}

void LocalSocialNetwork::sendRequestToFriends(int kind, const std::string& message,
                                              const std::vector<std::string>* recipients,
                                              const RequestData* data, const std::string& title) {
    // Null recipients and an empty list differ: null lets the player pick, while an empty list
    // ends in REQUEST_FAILED. The pointers are read now because the caller's objects may be gone
    // when the work runs.
    const bool picked = recipients == nullptr;
    std::vector<std::string> chosen = recipients ? *recipients : std::vector<std::string>();
    RequestData payload = data ? *data : RequestData();
    later([this, kind, message, picked, chosen, payload, title] {
        eng::RefPtr<SocialResultList> none(SocialResultList::create());
        if (!m_sessionOpen) {
            if (m_delegate)
                m_delegate->fbSendRequestCallback(NOT_LOGGED_IN, "not logged in", none.get());
            return;
        }
        std::vector<LocalAccount> candidates;
        // Invitations are offered to friends who do not play yet, every other kind to those who
        // do.
        for (const LocalAccount& f : m_store.friendsOf(m_userName))
            if ((kind == REQUEST_INVITE) != f.played)
                candidates.push_back(f);
        std::vector<std::string> to = chosen;
        if (picked) {
            // Without a picker, all candidates are chosen.
            if (m_picker) {
                to = m_picker(kind, candidates);
            } else {
                for (const LocalAccount& c : candidates)
                    to.push_back(c.id);
            }
        }
        // Requests go to friends only.
        std::vector<std::string> valid;
        // Ids that are not friends are dropped without a report of their own; the result lists
        // only those kept. Given recipients are not checked for whether they play.
        for (const std::string& id : to)
            if (m_store.areFriends(m_userName, id))
                valid.push_back(id);
        // Nobody left after a pick counts as the player cancelling; for given recipients it is a
        // failure.
        if (valid.empty()) {
            if (m_delegate)
                m_delegate->fbSendRequestCallback(picked ? REQUEST_CANCELLED : REQUEST_FAILED,
                                                  picked ? "request cancelled" : "no such friend",
                                                  none.get());
            return;
        }
        // No ids back from the store means that nothing was sent.
        if (m_store.addRequests(m_userName, valid, kind, message, title, payload).empty()) {
            if (m_delegate)
                m_delegate->fbSendRequestCallback(REQUEST_FAILED, "request not stored", none.get());
            return;
        }
        eng::RefPtr<SocialResultList> result(SocialResultList::create(valid));
        if (m_delegate)
            m_delegate->fbSendRequestCallback(REQUEST_SENT, "request sent", result.get());
    });
}

void LocalSocialNetwork::postOnWall(const std::string& heading, const std::string& caption,
                                    const std::string& message, const std::string& description,
                                    const std::string& pictureUrl, const std::string& deepLink) {
    // The post owns copies of the six texts, since the caller's strings may be gone when the work
    // runs.
    LocalWallPost post{heading, caption, message, description, pictureUrl, deepLink};
    later([this, post] {
        // The store is touched only with an open session.
        const bool ok = m_sessionOpen && m_store.addWallPost(m_userName, post);
        if (m_delegate)
            m_delegate->fbMessageCallback(ok ? RESULT_OK : NOT_LOGGED_IN, ok ? "posted" : "not posted");
    });
}

} // namespace social
