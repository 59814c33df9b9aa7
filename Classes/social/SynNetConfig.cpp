/*
 * Fetches a JSON object from the score server and stores its "rate" in the player database. syn
 * sends the request and onSynCallback takes the reply; each check that fails returns before the
 * single write at the end, so a bad reply cannot alter the stored value.
 */
#include "social/SynNetConfig.h"

#include "base/Log.h"
#include "base/RefPtr.h"
#include "database/DBHandler.h"
#include "platform/HttpClient.h"
#include "social/ScoreServerConfig.h"

#include <json/reader.h>

#include <memory>

SynNetConfig SynNetConfig::m_instance;

namespace {
const char* const CONFIG_ENDPOINT = "android.html";
}

void SynNetConfig::syn() {
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setUrl(ScoreServerConfig::endpoint(CONFIG_ENDPOINT));
    request->setRequestType(eng::HttpRequest::Type::Get);
    request->setTag("net config");
    // The reference captured by the call-back keeps this object's count raised for as long as the
    // request holds the call-back.
    eng::RefPtr<SynNetConfig> self(this);
    request->setResponseCallback(
        [self](eng::HttpClient* c, eng::HttpResponse* r) { self->onSynCallback(c, r); });
    eng::HttpClient::getInstance()->send(request);
}

void SynNetConfig::onSynCallback(eng::HttpClient* /*client*/, eng::HttpResponse* response) {
    if (!response)
        return;
    if (response->getResponseCode() != 200) {
        eng::log("SCORE SERVER: %s not fetched (status %ld%s%s); the rate setting stays", CONFIG_ENDPOINT,
                 response->getResponseCode(), response->getErrorBuffer().empty() ? "" : ", ",
                 response->getErrorBuffer().c_str());
        return;
    }
    const std::string text = response->getResponseDataString();
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value reply;
    if (!reader->parse(text.data(), text.data() + text.size(), &reply, nullptr) || !reply.isObject()) {
        eng::log("SCORE SERVER: %s reply is not a JSON object; the rate setting stays", CONFIG_ENDPOINT);
        return;
    }
    // Stays 0 when the reply has no "rate", so {} overwrites the stored setting with 0, while a
    // malformed "rate" leaves it alone.
    int rate = 0;
    if (reply.isMember("rate")) {
        const Json::Value& value = reply["rate"];
        // The order matters: asInt is reached only once the value is known to be a number within
        // int range. 3.0 passes as 3, while 2.5 and the string "3" are refused.
        if (!value.isNumeric() || !value.isConvertibleTo(Json::intValue) ||
            value.asDouble() != value.asInt()) {
            eng::log("SCORE SERVER: %s reply has a \"rate\" that is not an integer; the rate setting stays",
                     CONFIG_ENDPOINT);
            return;
        }
        rate = value.asInt();
    }
    DBHandler::m_instance.setRateConfig(rate);
}
