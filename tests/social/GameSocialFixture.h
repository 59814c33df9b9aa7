// The game's social side as it runs: a player database in a fresh writable folder, the
// local social network on a fresh store folder, the social handler as its delegate, and the
// score-server clients pointed at a loopback server of the test's own.
#pragma once

#include "SocialTestSupport.h"

#include "base/Log.h"
#include "database/DBHandler.h"
#include "platform/HttpClient.h"
#include "social/FBHandler.h"
#include "social/ScoreServerConfig.h"
#include "social/SocialNetwork.h"
#include "social/SynLevelScore.h"
#include "social/SynNetConfig.h"
#include "social/local/LocalSocialNetwork.h"
#include "utils/GameUtil.h"

#include <json/json.h>

#include <memory>

namespace socialtest {

// A JSON text as a document (null when it does not parse).
inline Json::Value parseJson(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, nullptr))
        return Json::Value();
    return value;
}

// The document inside a "data=" body (null when it is no such body).
inline Json::Value decodeBody(const std::string& body,
                              const std::string& key = ScoreServerConfig::payloadKey()) {
    if (body.compare(0, 5, "data=") != 0)
        return Json::Value();
    return parseJson(GameUtil::decoderc4Hex(key, body.substr(5)));
}

inline std::string encodeReply(const std::string& text,
                               const std::string& key = ScoreServerConfig::payloadKey()) {
    return GameUtil::encoderc4Hex(key, text);
}

class GameSocialFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        m_store = makeTempDir("store");
        ASSERT_FALSE(m_store.empty());
        eng::setLogQuiet(true);
        ASSERT_TRUE(DBHandler::m_instance.init());
        ScoreServerConfig::setBaseUrl(server.url("/zelvo/"));
        useAccount("alice");
        FBHandler::m_instance.init();
        FBHandler::m_instance.clearFriends();
        SynLevelScore::m_instance.clearFriendsScore();
        // By default the friends' scores come back as an empty document.
        server.reply(200, encodeReply("{}"));
    }
    void TearDown() override {
        eng::HttpClient::getInstance()->shutdown();
        eng::HttpClient::getInstance()->setTimeoutForRead(eng::HttpClient::DEFAULT_TRANSFER_SECONDS);
        eng::Director::getInstance()->reset();
        social::SocialNetwork::setInstance(nullptr);
        FBHandler::m_instance.clearFriends();
        SynLevelScore::m_instance.clearFriendsScore();
        ScoreServerConfig::setBaseUrl("");
        DBHandler::m_instance.close();
        eng::setLogQuiet(false);
        std::error_code ec;
        std::filesystem::remove_all(m_store, ec);
    }
    // The shared social network, logged in (or not) as account.
    social::LocalSocialNetwork* useAccount(const std::string& account) {
        auto net = std::make_unique<social::LocalSocialNetwork>(social::LocalSocialConfig{account, m_store});
        social::LocalSocialNetwork* raw = net.get();
        social::SocialNetwork::setInstance(std::move(net));
        raw->setDelegate(&FBHandler::m_instance);
        return raw;
    }
    social::LocalSocialNetwork* network() {
        return static_cast<social::LocalSocialNetwork*>(social::SocialNetwork::getInstance());
    }
    // Requests the server has seen at the target (path and query).
    std::vector<Received> receivedAt(const std::string& target) {
        std::vector<Received> out;
        for (const Received& r : server.received())
            if (r.target == target)
                out.push_back(r);
        return out;
    }

    WritableFolder writable;
    RecordingServer server;
    std::string m_store;
};

} // namespace socialtest
