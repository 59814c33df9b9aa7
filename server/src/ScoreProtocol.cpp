/*
 * Turns request bodies into checked values, and stored players into the JSON of a reply. A body
 * first passes decodeRequestBody, which strips the prefix and decrypts the hex; the resulting text
 * then goes to parseScoreUpload or parseFriendsList, which share the strict JSON reader. These
 * functions return false with a reason in error, and fill their result only once the whole input
 * has passed. writeFriendsScores goes the other way and uses the same level key format that
 * uploads are parsed with.
 */
#include "ScoreProtocol.h"

#include "utils/Rc4.h"

#include <json/json.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <set>

namespace zelvo {
namespace server {

namespace {

const char kBodyPrefix[] = "data=";
const size_t kMaxPlayerIdLength = 128;

bool parseJsonObject(const std::string& text, Json::Value& root, std::string& error) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Set after strictMode, which writes a stack limit of its own.
    builder["stackLimit"] = 16;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string parseErrors;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &parseErrors);
    } catch (const std::exception&) {
        // The reader throws when the nesting goes past its stack limit.
        parsed = false;
    }
    if (!parsed) {
        error = "payload is not JSON (wrong key or damaged text)";
        return false;
    }
    // Strict mode also lets an array through as the root, and looking up a member by name needs an
    // object.
    if (!root.isObject()) {
        error = "payload is not a JSON object";
        return false;
    }
    return true;
}

// Only true JSON integers count: 5.0, true or "5" are wrong member types.
bool readInteger(const Json::Value& value, long long low, long long high, long long& out) {
    if (value.type() != Json::intValue && value.type() != Json::uintValue)
        return false;
    // Compared as unsigned, so a number too big for long long cannot wrap to a negative one and
    // pass. low is not tested here, which is right only while low is zero or less.
    if (value.type() == Json::uintValue && value.asUInt64() > static_cast<Json::UInt64>(high))
        return false;
    if (value.type() == Json::intValue && (value.asInt64() < low || value.asInt64() > high))
        return false;
    out = value.asInt64();
    return true;
}

} // namespace

std::string levelScoreKey(int level) {
    // Level 7 gives L007_score and level 1234 gives L1234_score; 32 bytes hold any int.
    char key[32];
    std::snprintf(key, sizeof key, "L%03d_score", level);
    return key;
}

bool parseLevelScoreKey(const std::string& key, int& level) {
    static const std::string suffix = "_score";
    // The length test comes first so that the subtractions below cannot wrap; the shortest key,
    // such as L001_score, has 10 characters.
    if (key.size() < 1 + 3 + suffix.size() || key[0] != 'L' ||
        key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    std::string digits = key.substr(1, key.size() - 1 - suffix.size());
    // Nine digits at most keep std::stoi within int, so it cannot throw.
    if (digits.size() < 3 || digits.size() > 9)
        return false;
    for (char c : digits)
        if (c < '0' || c > '9')
            return false;
    // Allows one spelling per level: L012_score passes and L0012_score does not, so two members
    // cannot name the same level.
    if (digits.size() > 3 && digits[0] == '0')
        return false;
    level = std::stoi(digits);
    return level >= 1;
}

bool isValidPlayerId(const std::string& id) {
    if (id.empty() || id.size() > kMaxPlayerIdLength)
        return false;
    // Unsigned, so that bytes from 0x80 up compare as large values and are refused. The space is
    // refused as well.
    for (unsigned char c : id)
        if (c <= 0x20 || c >= 0x7f)
            return false;
    return true;
}

bool decodeRequestBody(const std::string& body, const std::string& key, std::string& json, std::string& error) {
    // sizeof counts the closing zero byte, hence the minus one.
    const size_t prefixLength = sizeof kBodyPrefix - 1;
    if (body.compare(0, prefixLength, kBodyPrefix) != 0) {
        error = body.empty() ? "empty body" : "body does not start with data=";
        return false;
    }
    std::string hex = body.substr(prefixLength);
    if (hex.empty()) {
        error = "data= is empty";
        return false;
    }
    if (!isStrictHex(hex)) {
        error = "data= is not an even number of hex digits";
        return false;
    }
    // RC4 has no check of its own: a wrong key still yields text and returns true here, and shows
    // up only when the JSON is parsed.
    json = rc4DecodeHex(key, hex);
    return true;
}

bool parseScoreUpload(const std::string& json, const ProtocolLimits& limits, PlayerScores& upload,
                      std::string& error) {
    Json::Value root;
    if (!parseJsonObject(json, root, error))
        return false;
    const Json::Value& fbid = root["fbid"];
    if (!fbid.isString()) {
        // Looking up a missing member gives null, so a missing fbid and an explicit null get the
        // same message.
        error = fbid.isNull() ? "upload has no fbid" : "fbid is not a text";
        return false;
    }
    if (!isValidPlayerId(fbid.asString())) {
        error = "fbid is empty, too long or has characters outside printable ASCII";
        return false;
    }
    const Json::Value& scores = root["scores"];
    if (!scores.isObject()) {
        error = scores.isNull() ? "upload has no scores" : "scores is not an object";
        return false;
    }
    // Read before the levels because it bounds them: with max 5, L006_score is refused below.
    long long maxLevel = 0;
    if (!scores.isMember("max") || !readInteger(scores["max"], 0, limits.maxLevel, maxLevel)) {
        error = "scores.max is missing, not an integer or outside 0.." + std::to_string(limits.maxLevel);
        return false;
    }

    // Filled aside, so upload stays untouched when a later member is refused. Levels missing below
    // max are no error.
    PlayerScores parsed;
    parsed.fbid = fbid.asString();
    parsed.maxLevel = int(maxLevel);
    for (const std::string& name : scores.getMemberNames()) {
        if (name == "max")
            continue;
        int level = 0;
        if (!parseLevelScoreKey(name, level)) {
            // Cut to 40 characters, as the name comes from the request and can be long.
            error = "scores has a member that is not a level score: " + name.substr(0, 40);
            return false;
        }
        if (level > parsed.maxLevel) {
            error = "scores has " + name + " above its max " + std::to_string(parsed.maxLevel);
            return false;
        }
        long long score = 0;
        if (!readInteger(scores[name], 0, limits.maxScore, score)) {
            error = name + " is not an integer in 0.." + std::to_string(limits.maxScore);
            return false;
        }
        parsed.scores[level] = int(score);
    }
    upload = std::move(parsed);
    return true;
}

bool parseFriendsList(const std::string& json, const ProtocolLimits& limits, std::vector<std::string>& friends,
                      std::string& error) {
    Json::Value root;
    if (!parseJsonObject(json, root, error))
        return false;
    const Json::Value& list = root["friends"];
    if (!list.isArray()) {
        error = list.isNull() ? "request has no friends" : "friends is not an array";
        return false;
    }
    // Counts entries before duplicates are dropped, so repeated ids use up the limit too.
    if (list.size() > static_cast<Json::ArrayIndex>(limits.maxFriends)) {
        error = "too many friends: " + std::to_string(list.size()) + " (limit " +
                std::to_string(limits.maxFriends) + ")";
        return false;
    }
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const Json::Value& entry : list) {
        if (!entry.isString() || !isValidPlayerId(entry.asString())) {
            error = "friends holds an entry that is not a valid id text";
            return false;
        }
        // Keeps the first occurrence in its place. PostgresScoreStore::loadPlayers relies on ids
        // being distinct.
        if (seen.insert(entry.asString()).second)
            ids.push_back(entry.asString());
    }
    friends = std::move(ids);
    return true;
}

std::string writeFriendsScores(const std::vector<PlayerScores>& players) {
    Json::Value root(Json::objectValue);
    for (const PlayerScores& player : players) {
        Json::Value entry(Json::objectValue);
        entry["max"] = player.maxLevel;
        // Writes every level up to the maximum, with 0 for gaps: max 3 with scores for 1 and 3
        // also gets L002_score 0. Scores above the maximum are not written.
        for (int level = 1; level <= player.maxLevel; ++level) {
            auto found = player.scores.find(level);
            entry[levelScoreKey(level)] = found == player.scores.end() ? 0 : found->second;
        }
        // Keyed by id, so the order of players does not carry over to the reply; no players give
        // an empty object.
        root[player.fbid] = entry;
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, root);
}

} // namespace server
} // namespace zelvo
