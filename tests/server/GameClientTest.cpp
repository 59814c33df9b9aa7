// The game's own score-server client (score upload, friends' scores, remote configuration)
// against the real server on loopback, on both backends: what the game sends is stored, and
// what the server answers is what the world map and the ranking then read.
#include "ServerTestSupport.h"

#include "database/DBHandler.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "platform/HttpClient.h"
#include "platform/UserDefault.h"
#include "social/FBHandler.h"
#include "social/ScoreServerConfig.h"
#include "social/SynLevelScore.h"
#include "social/SynNetConfig.h"
#include "social/local/LocalSocialNetwork.h"
#include "support/LogCapture.h"

#include <filesystem>

using namespace servertest;

namespace {

// Returns the path with a closing slash, or an empty string on failure. mkdtemp writes the final
// name over the X's in place, so it needs the string's own buffer.
std::string makeDir(const char* tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("zelvo-") + tag + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) + "/" : std::string();
}

// Steps the game's frames (HTTP completions arrive in them) until done() or ten seconds.
bool stepUntil(const std::function<bool()>& done) {
    // done() is asked before the clock, so a condition that already holds returns true without
    // stepping a frame.
    auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
            return false;
        eng::Director::getInstance()->step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The game keeps its state in singletons that outlive a test. SetUp points them at fresh
// directories and a fresh server, and TearDown puts them back so the next test starts clean.
class GameClientTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_BACKEND(GetParam());
        eng::Director::getInstance()->reset();
        // Has to be read before the path is replaced below, since TearDown restores it.
        previousWritable_ = eng::FileUtils::getInstance().getWritablePath();
        writable_ = makeDir("server-game");
        socialStore_ = makeDir("server-social");
        ASSERT_FALSE(writable_.empty() || socialStore_.empty());
        // Comes before the reload and the database init, which are meant to work in the new
        // directory and not in the one used before.
        eng::FileUtils::getInstance().setWritablePath(writable_);
        eng::UserDefault::getInstance()->reload();
        social::SocialNetwork::setInstance(
            std::make_unique<social::LocalSocialNetwork>(social::LocalSocialConfig{"ann", socialStore_}));
        ASSERT_TRUE(DBHandler::m_instance.init());
        // startServer reads the storage setting through space_, so the space must exist first.
        space_.reset(new StorageSpace(GetParam()));
        startServer(1);
    }
    void TearDown() override {
        stopServer();
        space_.reset();
        // TearDown also runs after a skipped SetUp. An empty path then means that the handlers
        // were never set up and there is nothing to put back.
        if (writable_.empty())
            return;
        DBHandler::m_instance.close();
        FBHandler::m_instance.clearFriends();
        SynLevelScore::m_instance.clearFriendsScore();
        social::SocialNetwork::setInstance(nullptr);
        ScoreServerConfig::setBaseUrl("");
        eng::Director::getInstance()->reset();
        eng::FileUtils::getInstance().setWritablePath(previousWritable_);
        eng::UserDefault::getInstance()->reload();
        // With an error code, remove_all reports failure there instead of throwing, so a leftover
        // file can't fail the test.
        std::error_code ec;
        std::filesystem::remove_all(writable_, ec);
        std::filesystem::remove_all(socialStore_, ec);
    }

    // The game's HTTP client keeps its connections open, and the server lets an idle one
    // linger a moment before it stops: close them first, as a quitting game would.
    void stopServer() {
        eng::HttpClient::getInstance()->shutdown();
        server_.reset();
    }

    void startServer(int rate) {
        // The old server is gone before a new one opens the same space_, so stored data carries
        // over a restart. The game's base URL is set again afterwards because the port may differ.
        stopServer();
        ServerSettings settings;
        settings.rate = rate;
        server_.reset(new RunningServer(space_->setting(), settings));
        ASSERT_TRUE(server_->ok());
        ScoreServerConfig::setBaseUrl("http://127.0.0.1:" + std::to_string(server_->port()) + "/zelvo/");
    }

    // Reads the server's store directly, not over HTTP. A failed load and an unknown player both
    // give a default PlayerScores, which then fails the caller's comparisons.
    PlayerScores stored(const std::string& fbid) {
        std::vector<PlayerScores> players;
        if (!server_->store().loadPlayers({fbid}, players) || players.empty())
            return PlayerScores();
        return players[0];
    }

    std::string previousWritable_, writable_, socialStore_;
    std::unique_ptr<StorageSpace> space_;
    std::unique_ptr<RunningServer> server_;
};

TEST_P(GameClientTest, TheGamesUploadIsStoredAndItsFriendsFetchReadsItBack) {
    testsupport::LogCapture log;
    social::SocialNetwork::getInstance()->setCurrentUser(social::SocialUser::create("1001", "Ann"));
    // Levels 1 and 3 won, level 2 never scored: the upload carries it as 0.
    ASSERT_TRUE(DBHandler::m_instance.updateScore(1, 500));
    ASSERT_TRUE(DBHandler::m_instance.updateScore(3, 900));
    SynLevelScore::m_instance.submitScore();
    // Waits for any status, not just 1, so a refused upload fails at once on the next line instead
    // of after ten seconds.
    ASSERT_TRUE(stepUntil([&] { return log.contains("post score status is"); }));
    EXPECT_TRUE(log.contains("post score status is 1"));
    PlayerScores ann = stored("1001");
    EXPECT_EQ(3, ann.maxLevel);
    EXPECT_EQ((std::map<int, int>{{1, 500}, {2, 0}, {3, 900}}), ann.scores);

    // A friend who played on another device.
    auto client = server_->client();
    ASSERT_EQ(200, upload(client, uploadDocument("1002", {70, 80})));

    // The friend list arrives; the handler then asks for the friends' scores by itself.
    FBHandler::m_instance.init();
    social::SocialFriendList* friends = social::SocialFriendList::create();
    friends->add(social::SocialFriend::create("1002", "Bob"));
    friends->add(social::SocialFriend::create("1003", "Never played"));
    FBHandler::m_instance.fbFriendsCallback(social::SocialNetwork::RESULT_OK, "", friends);
    // The scores become an object only when the reply has been taken in. TearDown clears them, so
    // an earlier test's reply can't end this wait.
    ASSERT_TRUE(stepUntil([] { return SynLevelScore::m_instance.getFriendsScore().isObject(); }));
    const Json::Value& document = SynLevelScore::m_instance.getFriendsScore();
    // 1003 was asked for too but has no upload, so the server leaves that player out instead of
    // sending zeros.
    EXPECT_EQ((std::vector<std::string>{"1002"}), document.getMemberNames());
    EXPECT_EQ(2, document["1002"]["max"].asInt());
    EXPECT_EQ(70, document["1002"]["L001_score"].asInt());
    EXPECT_EQ(80, document["1002"]["L002_score"].asInt());
}

TEST_P(GameClientTest, ALaterUploadFromAnotherDeviceNeverLowersTheGamesScores) {
    testsupport::LogCapture log;
    social::SocialNetwork::getInstance()->setCurrentUser(social::SocialUser::create("2001", "Cat"));
    auto client = server_->client();
    ASSERT_EQ(200, upload(client, uploadDocument("2001", {1000, 1000, 1000, 1000})));
    ASSERT_TRUE(DBHandler::m_instance.updateScore(1, 300));
    ASSERT_TRUE(DBHandler::m_instance.updateScore(2, 2000));
    SynLevelScore::m_instance.submitScore();
    ASSERT_TRUE(stepUntil([&] { return log.contains("post score status is 1"); }));
    PlayerScores cat = stored("2001");
    EXPECT_EQ(4, cat.maxLevel);
    // Merged level by level, the higher score wins: 300 loses to 1000, 2000 beats 1000. Levels 3
    // and 4 aren't in the game's upload and stay, as does the max of 4.
    EXPECT_EQ((std::map<int, int>{{1, 1000}, {2, 2000}, {3, 1000}, {4, 1000}}), cat.scores);
}

TEST_P(GameClientTest, RemoteConfigurationSetsTheRateInThePlayerDatabase) {
    // Goes through both changes, 1 to 0 and 0 to 1, so a value that merely stuck can't pass.
    for (int rate : {1, 0, 1}) {
        startServer(rate);
        // Read before syn(), because afterwards the old value may be gone. If it already equals
        // the rate there is no change to wait for.
        int before = DBHandler::m_instance.getRateConfig();
        SynNetConfig::m_instance.syn();
        if (before != rate) {
            EXPECT_TRUE(stepUntil([&] { return DBHandler::m_instance.getRateConfig() == rate; })) << "rate " << rate;
        }
    }
    EXPECT_EQ(1, DBHandler::m_instance.getRateConfig());
}

INSTANTIATE_TEST_SUITE_P(Backends, GameClientTest, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

} // namespace
