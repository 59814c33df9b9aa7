// The local social network's shared state: a folder several game instances (and processes)
// use at once. "network.json" holds the accounts, friendships, pending requests and wall
// posts; "pictures/" holds each account's profile picture as a PNG.
//
// Every change takes an exclusive lock on "network.lock" (flock), reads the file, changes it
// and writes it through a temporary file renamed over the old one, so concurrent writers
// never lose each other's changes and a reader never sees half a file. A damaged file is
// logged and left alone: reads give an empty network, changes are refused.
//
// Account names (the profile ids) are 1 to 64 characters of letters, digits, '.', '_' and
// '-', not starting with '.', so they are safe as file names.
#pragma once

#include <json/value.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace social {

struct LocalAccount {
    std::string id;
    std::string name;
    std::string email;
    bool played = false; // has logged in to the game at least once
};

struct LocalRequest {
    long long id = 0;
    std::string from, to;
    int kind = 0;
    std::string message, title;
    std::map<std::string, std::string> data;
};

struct LocalWallPost {
    std::string heading, caption, message, description, picture, link;
};

class LocalSocialStore {
  public:
    explicit LocalSocialStore(const std::string& folder);

    const std::string& folder() const { return m_folder; }
    static bool isValidAccountName(const std::string& name);

    // Creates the account (with its picture) if it does not exist; an existing one keeps its
    // name unless a non-empty one is given. With markPlayed, the account counts as a player.
    bool ensureAccount(const std::string& id, const std::string& fullName, bool markPlayed);
    bool getAccount(const std::string& id, LocalAccount& out) const;
    std::vector<LocalAccount> accounts() const;
    // Both directions; false when either account is missing.
    bool befriend(const std::string& a, const std::string& b);
    std::vector<LocalAccount> friendsOf(const std::string& id) const;
    bool areFriends(const std::string& a, const std::string& b) const;

    // Stores one request per recipient; the new request ids, in recipient order.
    std::vector<long long> addRequests(const std::string& from, const std::vector<std::string>& to, int kind,
                                       const std::string& message, const std::string& title,
                                       const std::map<std::string, std::string>& data);
    std::vector<LocalRequest> requestsTo(const std::string& id) const;
    // Only the recipient may delete a request; false when it is not there.
    bool deleteRequest(long long requestId, const std::string& recipient);

    bool addWallPost(const std::string& id, const LocalWallPost& post);
    std::vector<LocalWallPost> wallOf(const std::string& id) const;

    // The account's profile picture in the store ("" when it has none and none can be drawn).
    std::string picturePath(const std::string& id) const;

  private:
    // Runs change on the document under the lock and writes it when change returns true.
    bool update(const std::function<bool(Json::Value&)>& change) const;
    // The document as it is (an empty network when there is none or it is damaged).
    Json::Value read() const;
    bool load(Json::Value& out, bool& damaged) const;
    bool write(const Json::Value& doc) const;
    bool ensureFolder() const;

    std::string m_folder; // ends with "/"
};

} // namespace social
