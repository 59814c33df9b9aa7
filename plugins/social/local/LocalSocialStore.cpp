/*
 * Keeps the whole network in one JSON document and treats each operation as a small transaction on
 * it. Queries call read(), which parses a fresh copy without taking the lock; changes hand a
 * callback to update(), which locks, loads, lets the callback edit the document and writes it back
 * only if the callback returns true. No document is cached between calls, so what another process
 * wrote shows up at the next one. Because update() returns false both for a failure and for
 * nothing to change, callers that must tell the two apart read the store again or keep a flag of
 * their own.
 */
#include "social/local/LocalSocialStore.h"

#include "base/Log.h"
#include "social/local/AvatarPainter.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace social {

namespace {

const char* const NETWORK_FILE = "network.json";
// The lock needs a file of its own because write() replaces network.json by a rename: a lock held
// on the old file would not stop a process that opens the new one.
const char* const LOCK_FILE = "network.lock";
const char* const PICTURE_FOLDER = "pictures/";

// Holds an flock on the store's lock file while in scope.
class FileLock {
  public:
    // Blocks until the lock is granted. If the file cannot be opened or locked, the object still
    // exists but held() is false, so the caller has to check it before touching the data.
    FileLock(const std::string& path, bool exclusive) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0)
            return;
        // A signal can interrupt the wait without anything being wrong, so EINTR tries again; any
        // other error gives up and closes the descriptor.
        while (flock(m_fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~FileLock() {
        if (m_fd >= 0) {
            flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    bool held() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

// The callbacks index these members without checking their types, so load() hands out this full
// skeleton even when there is no usable file.
Json::Value emptyNetwork() {
    Json::Value doc(Json::objectValue);
    doc["accounts"] = Json::Value(Json::objectValue);
    doc["friends"] = Json::Value(Json::objectValue);
    doc["requests"] = Json::Value(Json::arrayValue);
    doc["walls"] = Json::Value(Json::objectValue);
    doc["nextRequestId"] = 1;
    return doc;
}

// The member key of doc as the given type, replaced when it has another one.
Json::Value& member(Json::Value& doc, const char* key, Json::ValueType type) {
    Json::Value& v = doc[key];
    if (v.type() != type)
        v = Json::Value(type);
    return v;
}

// Reads a string leniently: a missing key, another type or a non-object all give "". The isObject
// test comes first because jsoncpp rejects a key lookup on values such as numbers or strings.
// Going through a const reference keeps the lookup from adding the key.
std::string text(const Json::Value& object, const char* key) {
    if (!object.isObject())
        return std::string();
    const Json::Value& v = object[key];
    return v.isString() ? v.asString() : std::string();
}

LocalAccount accountFrom(const std::string& id, const Json::Value& a) {
    LocalAccount account;
    account.id = id;
    account.name = text(a, "name");
    account.email = text(a, "email");
    // Only a real JSON true counts; a missing member or another type means the account has not
    // played.
    account.played = a.isObject() && a["played"].isBool() && a["played"].asBool();
    return account;
}

// Upper-cases the first byte only: "anna" becomes "Anna", "7up" stays as it is. The cast to
// unsigned char matters because toupper is undefined for negative values.
std::string defaultName(const std::string& id) {
    std::string name = id;
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

} // namespace

LocalSocialStore::LocalSocialStore(const std::string& folder) : m_folder(folder) {
    // An empty folder stays empty instead of turning into "/", the root; ensureFolder() then
    // refuses it.
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
}

// The names become file names under "pictures/", so a slash or a leading dot (".", "..") must not
// get through. The ranges are spelled out rather than using isalnum, whose answer depends on the
// locale. 64 characters pass, 65 do not.
bool LocalSocialStore::isValidAccountName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

bool LocalSocialStore::ensureFolder() const {
    if (m_folder.empty())
        return false;
    // Creates each level in turn, as mkdir makes only one. For "/tmp/zelvo/" the slashes at 4 and
    // 10 give "/tmp" and "/tmp/zelvo"; starting at 1 skips the leading slash, which would give an
    // empty path. The last level is covered because m_folder ends with a slash. EEXIST is fine,
    // since another process may create the same folder at the same moment.
    for (size_t at = 1; at < m_folder.size(); ++at) {
        if (m_folder[at] != '/')
            continue;
        std::string part = m_folder.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    std::string pictures = m_folder + PICTURE_FOLDER;
    return ::mkdir(pictures.c_str(), 0755) == 0 || errno == EEXIST;
}

// Fills out with a usable document in every case, so read() can ignore the result. Only update()
// needs it: false stops the change, so a damaged file is not overwritten by an almost empty one.
bool LocalSocialStore::load(Json::Value& out, bool& damaged) const {
    damaged = false;
    std::ifstream in(m_folder + NETWORK_FILE, std::ios::binary);
    // A network that has not been written yet is a normal start, not damage; the first successful
    // update() creates the file.
    if (!in) {
        out = emptyNetwork();
        return true;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value doc;
    std::string error;
    if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &doc, &error) || !doc.isObject()) {
        eng::log("SOCIAL: the network file %s%s is damaged; it is left as it is", m_folder.c_str(),
                 NETWORK_FILE);
        damaged = true;
        out = emptyNetwork();
        return false;
    }
    // A file that parses may still lack a section or hold it with another type. Such sections
    // become empty here, which lets the other methods use them as objects and arrays straight
    // away. The repair reaches the disk only if a later change is written.
    out = doc;
    member(out, "accounts", Json::objectValue);
    member(out, "friends", Json::objectValue);
    member(out, "requests", Json::arrayValue);
    member(out, "walls", Json::objectValue);
    if (!out["nextRequestId"].isIntegral())
        out["nextRequestId"] = 1;
    return true;
}

Json::Value LocalSocialStore::read() const {
    Json::Value doc;
    bool damaged = false;
    load(doc, damaged);
    return doc;
}

// Must run with the lock held, as update() does: the temporary name differs between processes but
// not between two stores in the same one. Readers take no lock and rely on the rename swapping the
// complete file in at once.
bool LocalSocialStore::write(const Json::Value& doc) const {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    const std::string bytes = Json::writeString(builder, doc);
    const std::string path = m_folder + NETWORK_FILE;
    const std::string temp = path + ".tmp." + std::to_string(getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    size_t done = 0;
    // write() may accept only part of the bytes, so the loop goes on from done. An interrupted
    // call is repeated; any other error, or no progress at all, ends it as a failure.
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    if (fd >= 0) {
        // The data is flushed before the rename, so that a crash does not leave the new name on a
        // file whose contents never reached the disk. close() stands left of && so that it runs
        // even after an earlier failure.
        ok = ok && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
    }
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        eng::log("SOCIAL: cannot write the network file %s", path.c_str());
        std::remove(temp.c_str());
    }
    return ok;
}

bool LocalSocialStore::update(const std::function<bool(Json::Value&)>& change) const {
    if (!ensureFolder()) {
        eng::log("SOCIAL: cannot use the network folder %s", m_folder.c_str());
        return false;
    }
    // Taken before load() and held until write() has returned. If the document were read before
    // the lock, a change made by another process in between would be overwritten.
    FileLock lock(m_folder + LOCK_FILE, true);
    if (!lock.held()) {
        eng::log("SOCIAL: cannot lock the network folder %s", m_folder.c_str());
        return false;
    }
    Json::Value doc;
    bool damaged = false;
    if (!load(doc, damaged))
        return false;
    // The callback may have edited doc before returning false; that copy is simply dropped, and
    // the file stays as it was.
    if (!change(doc))
        return false;
    return write(doc);
}

bool LocalSocialStore::ensureAccount(const std::string& id, const std::string& fullName, bool markPlayed) {
    if (!isValidAccountName(id)) {
        eng::log("SOCIAL: \"%s\" is not a valid account name", id.c_str());
        return false;
    }
    // The result is ignored on purpose, as false may just mean that the account was already up to
    // date.
    update([&](Json::Value& doc) {
        Json::Value& accounts = doc["accounts"];
        Json::Value& a = accounts[id];
        if (!a.isObject()) {
            a = Json::Value(Json::objectValue);
            a["name"] = fullName.empty() ? defaultName(id) : fullName;
            a["email"] = id + "@zelvo.local";
            a["played"] = markPlayed;
            return true;
        }
        bool changed = false;
        if (!fullName.empty() && text(a, "name") != fullName) {
            a["name"] = fullName;
            changed = true;
        }
        // The flag is only ever raised: calling with markPlayed false leaves an existing player a
        // player.
        if (markPlayed && !(a["played"].isBool() && a["played"].asBool())) {
            a["played"] = true;
            changed = true;
        }
        return changed;
    });
    // Nothing to change is no failure: what counts is that the account is there now.
    LocalAccount account;
    if (!getAccount(id, account))
        return false;
    const std::string picture = m_folder + PICTURE_FOLDER + id + ".png";
    // Drawn only when no readable picture is there, so an existing one is kept. The result is not
    // looked at, because picturePath() tries again when the picture is asked for.
    if (::access(picture.c_str(), R_OK) != 0)
        AvatarPainter::writePng(id, picture);
    return true;
}

bool LocalSocialStore::getAccount(const std::string& id, LocalAccount& out) const {
    Json::Value doc = read();
    const Json::Value& accounts = doc["accounts"];
    if (!isValidAccountName(id) || !accounts.isMember(id) || !accounts[id].isObject())
        return false;
    out = accountFrom(id, accounts[id]);
    return true;
}

std::vector<LocalAccount> LocalSocialStore::accounts() const {
    std::vector<LocalAccount> all;
    Json::Value doc = read();
    const Json::Value& accounts = doc["accounts"];
    for (const std::string& id : accounts.getMemberNames())
        if (isValidAccountName(id) && accounts[id].isObject())
            all.push_back(accountFrom(id, accounts[id]));
    return all;
}

// Each account keeps its own list, so a friendship is two entries. Each direction is added only
// where it is missing, which completes a one-sided friendship and makes a repeated call harmless.
bool LocalSocialStore::befriend(const std::string& a, const std::string& b) {
    if (a == b)
        return false;
    bool found = false;
    update([&](Json::Value& doc) {
        const Json::Value& accounts = doc["accounts"];
        if (!accounts.isMember(a) || !accounts.isMember(b))
            return false;
        // Set before the duplicate check, so that befriending existing friends, where nothing is
        // written, still succeeds. The areFriends() call at the end reads the file again, so a
        // failed write gives false.
        found = true;
        bool changed = false;
        for (const auto& pair : {std::make_pair(a, b), std::make_pair(b, a)}) {
            Json::Value& list =
                member(member(doc, "friends", Json::objectValue), pair.first.c_str(), Json::arrayValue);
            bool present = false;
            for (const Json::Value& f : list)
                present = present || (f.isString() && f.asString() == pair.second);
            if (!present) {
                list.append(pair.second);
                changed = true;
            }
        }
        return changed;
    });
    return found && areFriends(a, b);
}

std::vector<LocalAccount> LocalSocialStore::friendsOf(const std::string& id) const {
    std::vector<LocalAccount> out;
    Json::Value doc = read();
    const Json::Value& accounts = doc["accounts"];
    const Json::Value& friends = doc["friends"];
    if (!friends.isMember(id) || !friends[id].isArray())
        return out;
    for (const Json::Value& f : friends[id]) {
        if (!f.isString())
            continue;
        const std::string fid = f.asString();
        // An id whose account is gone or unusable is left out, so areFriends() does not count it
        // either.
        if (isValidAccountName(fid) && accounts.isMember(fid) && accounts[fid].isObject())
            out.push_back(accountFrom(fid, accounts[fid]));
    }
    // The stored list is in the order the friendships were made; sorting by id gives callers a
    // stable order.
    std::sort(out.begin(), out.end(),
              [](const LocalAccount& x, const LocalAccount& y) { return x.id < y.id; });
    return out;
}

bool LocalSocialStore::areFriends(const std::string& a, const std::string& b) const {
    for (const LocalAccount& f : friendsOf(a))
        if (f.id == b)
            return true;
    return false;
}

std::vector<long long> LocalSocialStore::addRequests(const std::string& from,
                                                     const std::vector<std::string>& to, int kind,
                                                     const std::string& message, const std::string& title,
                                                     const std::map<std::string, std::string>& data) {
    std::vector<long long> ids;
    const bool ok = update([&](Json::Value& doc) {
        ids.clear();
        // Numbering happens under the lock, so two processes cannot hand out the same id. With
        // nextRequestId at 7 and two recipients, the requests get 7 and 8 and the counter is
        // stored as 9.
        long long next = doc["nextRequestId"].asInt64();
        Json::Value& requests = doc["requests"];
        for (const std::string& recipient : to) {
            Json::Value r(Json::objectValue);
            r["id"] = Json::Int64(next);
            r["from"] = from;
            r["to"] = recipient;
            r["kind"] = kind;
            r["message"] = message;
            r["title"] = title;
            Json::Value d(Json::objectValue);
            for (const auto& kv : data)
                d[kv.first] = kv.second;
            r["data"] = d;
            requests.append(r);
            ids.push_back(next++);
        }
        doc["nextRequestId"] = Json::Int64(next);
        return !ids.empty();
    });
    // The ids were collected before the write. If it failed they belong to no stored request and
    // must not be returned. An empty recipient list also ends here, without a write.
    if (!ok)
        ids.clear();
    return ids;
}

std::vector<LocalRequest> LocalSocialStore::requestsTo(const std::string& id) const {
    std::vector<LocalRequest> out;
    Json::Value doc = read();
    for (const Json::Value& r : doc["requests"]) {
        // Entries without a usable id are skipped, since deleteRequest() could not find them
        // again.
        if (!r.isObject() || text(r, "to") != id || !r["id"].isIntegral())
            continue;
        LocalRequest request;
        request.id = r["id"].asInt64();
        request.from = text(r, "from");
        request.to = id;
        request.kind = r["kind"].isInt() ? r["kind"].asInt() : 0;
        request.message = text(r, "message");
        request.title = text(r, "title");
        const Json::Value& d = r["data"];
        if (d.isObject())
            for (const std::string& key : d.getMemberNames())
                if (d[key].isString())
                    request.data[key] = d[key].asString();
        out.push_back(request);
    }
    return out;
}

bool LocalSocialStore::deleteRequest(long long requestId, const std::string& recipient) {
    bool found = false;
    bool ok = update([&](Json::Value& doc) {
        // Rebuilds the array without the match instead of removing while iterating. Entries that
        // do not match, even malformed ones, are carried over. When nothing matched, false keeps
        // the file from being rewritten.
        Json::Value kept(Json::arrayValue);
        for (const Json::Value& r : doc["requests"]) {
            if (r.isObject() && r["id"].isIntegral() && r["id"].asInt64() == requestId &&
                text(r, "to") == recipient)
                found = true;
            else
                kept.append(r);
        }
        doc["requests"] = kept;
        return found;
    });
    return ok && found;
}

bool LocalSocialStore::addWallPost(const std::string& id, const LocalWallPost& post) {
    return update([&](Json::Value& doc) {
        // A post for an unknown account is refused without a write, so no wall exists without its
        // owner. New posts go at the end, so wallOf() returns the oldest first.
        if (!doc["accounts"].isMember(id))
            return false;
        Json::Value p(Json::objectValue);
        p["heading"] = post.heading;
        p["caption"] = post.caption;
        p["message"] = post.message;
        p["description"] = post.description;
        p["picture"] = post.picture;
        p["link"] = post.link;
        member(member(doc, "walls", Json::objectValue), id.c_str(), Json::arrayValue).append(p);
        return true;
    });
}

std::vector<LocalWallPost> LocalSocialStore::wallOf(const std::string& id) const {
    std::vector<LocalWallPost> out;
    Json::Value doc = read();
    const Json::Value& walls = doc["walls"];
    if (!walls.isMember(id) || !walls[id].isArray())
        return out;
    for (const Json::Value& p : walls[id]) {
        if (!p.isObject())
            continue;
        out.push_back({text(p, "heading"), text(p, "caption"), text(p, "message"), text(p, "description"),
                       text(p, "picture"), text(p, "link")});
    }
    return out;
}

// May write to the disk although it is const: a missing picture is drawn on demand. The name is
// checked first because it becomes part of the path.
std::string LocalSocialStore::picturePath(const std::string& id) const {
    if (!isValidAccountName(id))
        return std::string();
    const std::string path = m_folder + PICTURE_FOLDER + id + ".png";
    if (::access(path.c_str(), R_OK) == 0)
        return path;
    if (!ensureFolder() || !AvatarPainter::writePng(id, path))
        return std::string();
    return path;
}

} // namespace social
