/*
 * Exchanges level scores with the score server in two POST requests that share one path: build a
 * JSON document, encode it, send it, and handle the reply in a call-back. The upload's reply is
 * only logged. The friends' reply must pass the status, hex, JSON and shape checks in turn before
 * it replaces the stored document and observers are told. The friend ids come from FBHandler's
 * map, so a fetch covers only the friends received by then.
 */
#include "social/SynLevelScore.h"

#include "base/Log.h"
#include "base/RefPtr.h"
#include "database/DBHandler.h"
#include "platform/HttpClient.h"
#include "platform/NotificationCenter.h"
#include "social/FBHandler.h"
#include "social/ScoreServerConfig.h"
#include "social/SocialNetwork.h"
#include "utils/GameUtil.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

SynLevelScore SynLevelScore::m_instance;

namespace {

const char* const UPLOAD_ENDPOINT = "update";
const char* const FRIENDS_ENDPOINT = "update?friend=1";

// Gives 0 for anything that cannot be read as an int: a missing key, text, or a number such as
// 3000000000. The range test comes before asInt because jsoncpp raises an error on a value outside
// int.
int intOf(const Json::Value& object, const char* key) {
    if (!object.isObject() || !object.isMember(key))
        return 0;
    const Json::Value& v = object[key];
    if (!v.isNumeric() || !v.isConvertibleTo(Json::intValue))
        return 0;
    return v.asInt();
}

// Two digits stand for one byte, so an odd length such as "abc" is refused, and so is an empty
// text.
bool isHex(const std::string& text) {
    if (text.empty() || text.size() % 2 != 0)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// The reply the readers of the document can walk: an object whose members are objects.
bool isScoreDocument(const Json::Value& doc) {
    if (!doc.isObject())
        return false;
    // An object without members passes, so a reply of {} is good and replaces the stored scores
    // with an empty document.
    for (const std::string& id : doc.getMemberNames())
        if (!doc[id].isObject())
            return false;
    return true;
}

void sendPost(const char* endpoint, const std::string& body, const char* tag,
              eng::HttpRequest::Callback callback) {
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setUrl(ScoreServerConfig::endpoint(endpoint));
    request->setRequestType(eng::HttpRequest::Type::Post);
    request->setRequestData(body);
    request->setTag(tag);
    request->setResponseCallback(std::move(callback));
    eng::HttpClient::getInstance()->send(request);
}

std::string failure(eng::HttpResponse* response) {
    std::string why = "status " + std::to_string(response->getResponseCode());
    if (!response->getErrorBuffer().empty())
        why += ", " + response->getErrorBuffer();
    return why;
}

} // namespace

// Copies only the score keys from 1 to "max"; other entries of the level document stay out. With
// "max" 2 the scores hold "max", "L001_score" and "L002_score", and a level without a stored score
// goes up as 0. With "max" 0 or missing, only "max" itself is sent.
Json::Value SynLevelScore::buildUploadDocument(const std::string& fbid, const Json::Value& levelDocument) {
    Json::Value document(Json::objectValue);
    Json::Value scores(Json::objectValue);
    const int max = intOf(levelDocument, "max");
    scores["max"] = max;
    for (int n = 1; n <= max; ++n) {
        // Numbers are padded to three digits, so level 7 gives "L007_score"; the buffer has room
        // for the longest positive int.
        char key[32] = {};
        std::snprintf(key, sizeof key, "L%03d_score", n);
        scores[key] = intOf(levelDocument, key);
    }
    document["fbid"] = fbid;
    document["scores"] = scores;
    return document;
}

Json::Value SynLevelScore::buildFriendsDocument(const std::vector<std::string>& friendIds) {
    Json::Value document(Json::objectValue);
    // The explicit array type makes an empty friend list go out as [] instead of null.
    Json::Value friends(Json::arrayValue);
    for (const std::string& id : friendIds)
        friends.append(id);
    document["friends"] = friends;
    return document;
}

// Hex digits need no escaping in a form body, so the text can follow "data=" directly.
std::string SynLevelScore::encodeBody(const Json::Value& document) {
    return "data=" +
           GameUtil::encoderc4Hex(ScoreServerConfig::payloadKey(), Json::StyledWriter().write(document));
}

void SynLevelScore::submitScore() {
    social::SocialUser* user = social::SocialNetwork::getInstance()->getCurrentUser();
    if (!user)
        return;
    const Json::Value levels = DBHandler::m_instance.getLevelDocument();
    const std::string body = encodeBody(buildUploadDocument(user->getProfileID(), levels));
    const std::string url = ScoreServerConfig::endpoint(UPLOAD_ENDPOINT);
    eng::log("strURL: %s", url.c_str());
    eng::RefPtr<SynLevelScore> self(this);
    sendPost(UPLOAD_ENDPOINT, body, "score upload",
             [self](eng::HttpClient* c, eng::HttpResponse* r) { self->onSubmitScoreCallback(c, r); });
}

// Nothing is retried here. A lost upload is made good by the next submitScore, which again sends
// each level from 1 to "max".
void SynLevelScore::onSubmitScoreCallback(eng::HttpClient* /*client*/, eng::HttpResponse* response) {
    if (!response)
        return;
    if (response->getResponseCode() != 200) {
        eng::log("SCORE SERVER: %s failed (%s); the scores go up with the next upload", UPLOAD_ENDPOINT,
                 failure(response).c_str());
        return;
    }
    const std::string text = response->getResponseDataString();
    eng::log("post score status is %d", std::atoi(text.c_str()));
}

// The ids are read at the time of the call. With an empty friend map the request still goes out,
// with an empty list.
void SynLevelScore::fetchFriendsScore() {
    const std::string body = encodeBody(buildFriendsDocument(FBHandler::m_instance.getFriendIds()));
    eng::RefPtr<SynLevelScore> self(this);
    sendPost(FRIENDS_ENDPOINT, body, "friends' scores",
             [self](eng::HttpClient* c, eng::HttpResponse* r) { self->onFetchFriendsScore(c, r); });
}

void SynLevelScore::onFetchFriendsScore(eng::HttpClient* /*client*/, eng::HttpResponse* response) {
    if (!response)
        return;
    if (response->getResponseCode() != 200) {
        eng::log("SCORE SERVER: %s failed (%s); the friends' scores stay as they were", FRIENDS_ENDPOINT,
                 failure(response).c_str());
        return;
    }
    eng::log("onFetchFriendsScore success");
    const std::string body = response->getResponseDataString();
    // Checked before decoding, so that a plain-text answer is reported as such and not run through
    // the cipher.
    if (!isHex(body)) {
        eng::log("SCORE SERVER: %s reply is %s; the friends' scores stay as they were", FRIENDS_ENDPOINT,
                 body.empty() ? "empty" : "not hex-encoded");
        return;
    }
    const std::string text = GameUtil::decoderc4Hex(ScoreServerConfig::payloadKey(), body);
    eng::log("SynLevelScore::onFetchFriendsScore --success-- %s", text.c_str());
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value reply;
    // RC4 has no integrity check: a wrong key gives garbage bytes, not an error. The parser and
    // the shape test are what detect it.
    if (!reader->parse(text.data(), text.data() + text.size(), &reply, nullptr) || !isScoreDocument(reply)) {
        eng::log(
            "SCORE SERVER: %s reply does not decode to a friends' score document (wrong key or damaged); "
            "the friends' scores stay as they were",
            FRIENDS_ENDPOINT);
        return;
    }
    // Stored before the notification, so observers that call getFriendsScore find the new
    // document.
    m_friendsScore = reply;
    eng::NotificationCenter::getInstance()->postNotification("net_fetchfriendsscore_success");
}
