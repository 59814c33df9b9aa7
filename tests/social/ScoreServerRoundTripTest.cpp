// The game's score-server clients against the real score server program, started by the
// test on a free loopback port with its own storage folder: the remote configuration, an
// upload, and the uploaded scores coming back as a friend's.
#include "GameSocialFixture.h"
#include "ScoreServerProcess.h"

#include "support/LogCapture.h"

#include <fstream>

using namespace socialtest;

#ifdef ZELVO_SCORE_SERVER_PROGRAM

namespace {

// Runs the shared client instances against a server in a child process, so the encoding and the
// documents of both sides have to agree. Each test calls start, checks the port, and points
// ScoreServerConfig at it before the first request. From there it steps frames until a log line, a
// notification or a new rate shows the outcome. The server and its folder last for one test.
class ScoreServerRoundTripTest : public GameSocialFixture {
  protected:
    void SetUp() override {
        GameSocialFixture::SetUp();
        m_data = makeTempDir("scores");
        // A fatal failure in SetUp skips the test body, so no server is started with an empty
        // folder name.
        ASSERT_FALSE(m_data.empty());
    }
    void TearDown() override {
        GameSocialFixture::TearDown();
        // The destructor sends SIGTERM and waits for the child to exit, so the server no longer
        // uses the folder when it is removed below.
        m_server.reset();
        // With an error code, a failed removal does not throw out of the tear-down.
        std::error_code ec;
        std::filesystem::remove_all(m_data, ec);
    }
    // Stopped after the fixture's tear-down has closed the client's idle connections.
    ServerProcess& start(const std::vector<std::string>& extra) {
        // Call this once per test: a second call would start the new process before the old one is
        // stopped, both on the same folder.
        m_server = std::make_unique<ServerProcess>(m_data, extra);
        return *m_server;
    }
    std::string m_data;
    std::unique_ptr<ServerProcess> m_server;
    NotificationLog notes;
};

} // namespace

TEST_F(ScoreServerRoundTripTest, UploadedScoresComeBackAsAFriendsScores) {
    ServerProcess& real = start({"--rate", "4"});
    // The port stays -1 when the start-up line did not arrive or names no port; stop before
    // building an address from it.
    ASSERT_GT(real.port(), 0);
    ScoreServerConfig::setBaseUrl("http://127.0.0.1:" + std::to_string(real.port()) + "/zelvo/");
    testsupport::LogCapture log;

    // Starting from 0 means that the 4 awaited below comes from the server's --rate option.
    ASSERT_TRUE(DBHandler::m_instance.setRateConfig(0));
    SynNetConfig::m_instance.syn();
    ASSERT_GE(stepUntil([&] { return DBHandler::m_instance.getRateConfig() == 4; }), 0);

    // Alice wins levels 1, 2 and 4 and uploads.
    social::SocialNetwork::getInstance()->setCurrentUser(social::SocialUser::create("alice", "Alice"));
    // Level 3 is left out, so three scores give a "max" of 4 and L003_score has to come back as 0.
    for (auto [level, score] : {std::make_pair(1, 1200), std::make_pair(2, 3400), std::make_pair(4, 900)})
        ASSERT_TRUE(DBHandler::m_instance.updateScore(level, score));
    SynLevelScore::m_instance.submitScore();
    ASSERT_GE(stepUntil([&] { return log.contains("post score status is"); }), 0);
    EXPECT_TRUE(log.contains("post score status is 1"));

    // Bob's friends are alice and someone who never uploaded.
    social::SocialNetwork::getInstance()->setCurrentUser(social::SocialUser::create("bob", "Bob"));
    social::SocialFriendList* friends = social::SocialFriendList::create();
    friends->add(social::SocialFriend::create("alice", "Alice"));
    friends->add(social::SocialFriend::create("nobody", "Nobody"));
    // The callback itself starts the score request, so no fetchFriendsScore call is needed.
    FBHandler::m_instance.fbFriendsCallback(200, "", friends);
    ASSERT_GE(stepUntil([&] { return notes.has("net_fetchfriendsscore_success"); }), 0);
    const Json::Value& scores = SynLevelScore::m_instance.getFriendsScore();
    // A friend without an upload is left out of the reply, not listed with zeros.
    EXPECT_FALSE(scores.isMember("nobody"));
    ASSERT_TRUE(scores.isMember("alice"));
    EXPECT_EQ(scores["alice"]["max"].asInt(), 4);
    EXPECT_EQ(scores["alice"]["L001_score"].asInt(), 1200);
    EXPECT_EQ(scores["alice"]["L002_score"].asInt(), 3400);
    EXPECT_EQ(scores["alice"]["L003_score"].asInt(), 0);
    EXPECT_EQ(scores["alice"]["L004_score"].asInt(), 900);
    EXPECT_EQ(log.count("SCORE SERVER:"), 0);
}

TEST_F(ScoreServerRoundTripTest, AServerWithAnotherKeyChangesNothing) {
    const std::string keyFile = m_data + "key";
    {
        // The inner scope closes the file, so the key is fully written before the server starts.
        std::ofstream out(keyFile);
        out << "other_key";
    }
    ServerProcess& real = start({"--payload-key-file", keyFile});
    ASSERT_GT(real.port(), 0);
    ScoreServerConfig::setBaseUrl("http://127.0.0.1:" + std::to_string(real.port()) + "/zelvo/");
    testsupport::LogCapture log;
    social::SocialNetwork::getInstance()->setCurrentUser(social::SocialUser::create("alice", "Alice"));
    ASSERT_TRUE(DBHandler::m_instance.updateScore(1, 500));
    SynLevelScore::m_instance.submitScore();
    ASSERT_GE(stepUntil([&] { return log.contains("SCORE SERVER: update failed"); }), 0);
    SynLevelScore::m_instance.fetchFriendsScore();
    // One line is from the upload and one from this fetch. The upload's was awaited first, so the
    // two requests do not overlap.
    ASSERT_GE(stepUntil([&] { return log.count("SCORE SERVER:") == 2; }), 0);
    stepFrames(3);
    // Null means that nothing was stored, not even an empty document.
    EXPECT_TRUE(SynLevelScore::m_instance.getFriendsScore().isNull());
    EXPECT_FALSE(notes.has("net_fetchfriendsscore_success"));
}

#endif
