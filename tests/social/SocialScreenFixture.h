// The social screens as the game runs them: the game's social side of GameSocialFixture
// (the local social network on a store folder of the test's own, the social handler, a
// player database in a fresh folder) with the real score server program on loopback, the
// bundled layouts and pictures, the game's design size, a fixed clock for the lives, and
// helpers that make accounts and friendships in the store, upload a friend's scores the way
// that friend's game does, log in, and touch the screen through the touch dispatcher.
#pragma once

#include "GameSocialFixture.h"
#include "ScoreServerProcess.h"

#include "data/ParamInfoLoader.h"
#include "database/DBHandler.h"
#include "social/HeartMessages.h"
#include "support/LogCapture.h"

#include "director/Director.h"
#include "director/ResolutionPolicy.h"
#include "input/TouchDispatcher.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/SilentAudioEngine.h"
#include "scene/Scene.h"

#include <httplib.h>

#include <map>

#ifdef ZELVO_SCORE_SERVER_PROGRAM

namespace socialtest {

constexpr int START_TIME = 1700000000;

class SocialScreenFixture : public GameSocialFixture {
  protected:
    void SetUp() override {
        GameSocialFixture::SetUp();
        eng::FileUtils& files = eng::FileUtils::getInstance();
        m_paths = files.getSearchPaths();
        files.setSearchPaths({std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
        ParamInfoLoader::getInstance().init();
        DBHandler::setClock([this] { return m_now; });
        eng::Director* director = eng::Director::getInstance();
        director->setFrameSize(eng::Size(640, 960));
        director->setDesignResolutionSize(640, 960, eng::ResolutionPolicy::ShowAll);
        auto audio = std::make_unique<eng::SilentAudioEngine>();
        m_audio = audio.get();
        eng::AudioEngine::setInstance(std::move(audio));

        m_scores = makeTempDir("scores");
        ASSERT_FALSE(m_scores.empty());
        m_server = std::make_unique<ServerProcess>(m_scores, std::vector<std::string>{});
        ASSERT_GT(m_server->port(), 0);
        ScoreServerConfig::setBaseUrl("http://127.0.0.1:" + std::to_string(m_server->port()) + "/zelvo/");
    }
    void TearDown() override {
        GameSocialFixture::TearDown();
        DBHandler::setClock(nullptr);
        eng::FileUtils::getInstance().setSearchPaths(m_paths);
        // Stopped after the tear-down above has closed the client's idle connections.
        m_server.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_scores, ec);
        for (const std::string& dir : m_otherFolders)
            std::filesystem::remove_all(dir, ec);
    }

    // An account of the store that has played the game.
    void addPlayer(const std::string& id, const std::string& name) {
        ASSERT_TRUE(network()->store().ensureAccount(id, name, true));
    }
    void befriend(const std::string& a, const std::string& b) {
        ASSERT_TRUE(network()->store().befriend(a, b));
    }

    // A player's best scores (level -> score) as that player's game uploads them: every
    // level up to the highest one, 0 where none.
    void uploadScores(const std::string& fbid, const std::map<int, int>& scores) {
        Json::Value levels(Json::objectValue);
        const int max = scores.empty() ? 0 : scores.rbegin()->first;
        levels["max"] = max;
        for (const auto& [level, score] : scores) {
            char key[16];
            std::snprintf(key, sizeof key, "L%03d_score", level);
            levels[key] = score;
        }
        httplib::Client client("127.0.0.1", m_server->port());
        auto res = client.Post("/zelvo/update",
                               SynLevelScore::encodeBody(SynLevelScore::buildUploadDocument(fbid, levels)),
                               "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
    }

    // Logs the current account in and waits for what a login brings: the user's details,
    // the incoming requests, the friends and their scores.
    void login() {
        notes.clear();
        network()->login(false);
        ASSERT_GE(stepUntil([&] {
                      return notes.has("fb_login_success") && notes.has("fb_getdetail_success") &&
                             notes.has("fb_incomingRequest") && notes.has("net_fetchfriendsscore_success");
                  }),
                  0);
        stepFrames(3);
    }
    // Checks the incoming requests again and waits for the answer.
    void refreshRequests() {
        const int before = notes.count("fb_incomingRequest");
        network()->checkIncomingRequests();
        ASSERT_GE(stepUntil([&] { return notes.count("fb_incomingRequest") > before; }), 0);
    }
    // Fetches the friends' scores again and waits for the new document.
    void refetchScores() {
        const int before = notes.count("net_fetchfriendsscore_success");
        SynLevelScore::m_instance.fetchFriendsScore();
        ASSERT_GE(stepUntil([&] { return notes.count("net_fetchfriendsscore_success") > before; }), 0);
    }

    // The game started again on this machine by another player: own data folder, own login.
    void switchPlayer(const std::string& account, const std::string& folder) {
        eng::HttpClient::getInstance()->shutdown();
        eng::Director::getInstance()->reset();
        DBHandler::m_instance.close();
        eng::FileUtils::getInstance().setWritablePath(folder);
        eng::UserDefault::getInstance()->reload();
        ASSERT_TRUE(DBHandler::m_instance.init());
        useAccount(account);
        FBHandler::m_instance.clearFriends();
        SynLevelScore::m_instance.clearFriendsScore();
    }
    std::string newDataFolder() {
        std::string dir = makeTempDir("player");
        m_otherFolders.push_back(dir);
        return dir;
    }

    // A running scene with nothing but the node.
    void show(eng::Node* node) {
        ASSERT_NE(node, nullptr);
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(node);
        eng::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
    }
    // The centre of a node in world space.
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    }
    static void tapAt(const eng::Vec2& point) {
        eng::TouchDispatcher* touches = eng::TouchDispatcher::getInstance();
        touches->touchBegan(1, point);
        touches->touchEnded(1, point);
        stepFrames(1);
    }
    static void tap(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        tapAt(centreOf(node));
    }
    // A finger down at `from`, moved in even steps by `by`, lifted where it ended.
    static void drag(const eng::Vec2& from, const eng::Vec2& by, int steps = 6) {
        eng::TouchDispatcher* touches = eng::TouchDispatcher::getInstance();
        touches->touchBegan(1, from);
        eng::Vec2 at = from;
        for (int i = 1; i <= steps; ++i) {
            at = from + by * (static_cast<float>(i) / static_cast<float>(steps));
            touches->touchMoved(1, at);
        }
        touches->touchEnded(1, at);
        stepFrames(1);
    }
    // The first node below root (root included) with that name, depth first.
    static eng::Node* findNamed(eng::Node* root, const std::string& name) {
        if (!root)
            return nullptr;
        if (root->getName() == name)
            return root;
        for (const auto& child : root->getChildren())
            if (eng::Node* found = findNamed(child.get(), name))
                return found;
        return nullptr;
    }

    int lives() { return DBHandler::m_instance.getLifeInfo().lifeNum; }
    void setLives(int n) {
        ASSERT_TRUE(DBHandler::m_instance.refillAllHeart());
        while (lives() > n)
            ASSERT_TRUE(DBHandler::m_instance.reduceOneLife());
    }

    int m_now = START_TIME;
    eng::SilentAudioEngine* m_audio = nullptr;
    NotificationLog notes;
    std::unique_ptr<ServerProcess> m_server;

  private:
    std::vector<std::string> m_paths;
    std::string m_scores;
    std::vector<std::string> m_otherFolders;
};

} // namespace socialtest

#endif
