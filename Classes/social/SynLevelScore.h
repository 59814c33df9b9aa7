// The score server's score side: uploads the player's level scores under the player's
// social-network id, and fetches the scores of the player's friends.
//
// Bodies are "data=" followed by the hex RC4 (payload key) of a styled JSON document. The
// friends' score document (null until the first good reply) is the last reply that decoded
// to a JSON object of friend objects; it is replaced only by a later good reply, which posts
// "net_fetchfriendsscore_success". A bad reply (no server, a status other than 200, an empty
// or non-hex body, a wrong key, text that is no such document) changes nothing, posts
// nothing and logs one line. Every request keeps the singleton alive until its completion.
#pragma once

#include "base/Ref.h"

#include <json/value.h>

#include <string>
#include <vector>

namespace eng {
class HttpClient;
class HttpResponse;
} // namespace eng

class SynLevelScore : public eng::Ref {
  public:
    static SynLevelScore m_instance;

    SynLevelScore() = default;

    // Uploads every level up to "max" of the player database; nothing without a current user.
    void submitScore();
    void onSubmitScoreCallback(eng::HttpClient* client, eng::HttpResponse* response);
    // Asks for the scores of the friends the social handler holds.
    void fetchFriendsScore();
    void onFetchFriendsScore(eng::HttpClient* client, eng::HttpResponse* response);

    // { friend id: { "max": n, "L001_score": s, ... }, ... } or null.
    const Json::Value& getFriendsScore() const { return m_friendsScore; }
    // Tests: back to the null document.
    void clearFriendsScore() { m_friendsScore = Json::Value(); }

    // The documents as they are sent.
    static Json::Value buildUploadDocument(const std::string& fbid, const Json::Value& levelDocument);
    static Json::Value buildFriendsDocument(const std::vector<std::string>& friendIds);
    // "data=" + hex RC4 under the payload key of the styled text of the document.
    static std::string encodeBody(const Json::Value& document);

  private:
    Json::Value m_friendsScore;
};
