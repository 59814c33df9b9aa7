// The documents of the score protocol: decoding a "data=" body, reading the score upload
// and the friends list, writing the friends' score document. Pure functions: every failure
// comes back as false with a short reason, nothing is thrown.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zelvo {
namespace server {

// What a request may carry.
struct ProtocolLimits {
    int maxLevel = 1000;
    int maxScore = 100000000;
    int maxFriends = 500;
};

// One player's stored state (and the content of one upload): the highest level won and the
// best score per level.
struct PlayerScores {
    std::string fbid;
    int maxLevel = 0;
    std::map<int, int> scores;
};

// "L%03d_score": the member name of level's best score.
std::string levelScoreKey(int level);
// Reads a member name of that pattern back; false for anything else (including leading
// zeros beyond three digits and level 0).
bool parseLevelScoreKey(const std::string& key, int& level);

// A player id as accepted from a client: 1 to 128 printable ASCII characters, no space.
bool isValidPlayerId(const std::string& id);

// body must be "data=" followed by an even number of hex digits; json receives the
// RC4-decrypted text.
bool decodeRequestBody(const std::string& body, const std::string& key, std::string& json, std::string& error);

bool parseScoreUpload(const std::string& json, const ProtocolLimits& limits, PlayerScores& upload,
                      std::string& error);
// The friends' ids in request order, duplicates removed.
bool parseFriendsList(const std::string& json, const ProtocolLimits& limits, std::vector<std::string>& friends,
                      std::string& error);

// One member per player, keyed by id: "max" and "L%03d_score" for every level 1..max
// (0 where nothing is stored).
std::string writeFriendsScores(const std::vector<PlayerScores>& players);

} // namespace server
} // namespace zelvo
