// The game's score-server clients against the real score server program, started by the
// test on a free loopback port with its own storage folder: the remote configuration, an
// upload, and the uploaded scores coming back as a friend's.
#include "GameSocialFixture.h"

#include "support/LogCapture.h"

#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace socialtest;

#ifdef ZELVO_SCORE_SERVER_PROGRAM

namespace {

// zelvo-score-server as a child process; the port comes from its start-up line.
class ServerProcess {
  public:
    ServerProcess(const std::string& dataDir, const std::vector<std::string>& extra) {
        int out[2];
        if (pipe(out) != 0)
            return;
        std::vector<std::string> args = {
            ZELVO_SCORE_SERVER_PROGRAM, "--host", "127.0.0.1", "--port", "0", "--data", dataDir};
        args.insert(args.end(), extra.begin(), extra.end());
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        m_output = out[0];
        std::string line;
        char c = 0;
        pollfd p{m_output, POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(m_output, &c, 1) == 1 && c != '\n')
            line += c;
        size_t at = line.find("(port ");
        if (at != std::string::npos)
            m_port = std::atoi(line.c_str() + at + 6);
    }
    ~ServerProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            close(m_output);
    }
    int port() const { return m_port; }

  private:
    pid_t m_pid = -1;
    int m_output = -1;
    int m_port = -1;
};

class ScoreServerRoundTripTest : public GameSocialFixture {
  protected:
    void SetUp() override {
        GameSocialFixture::SetUp();
        m_data = makeTempDir("scores");
        ASSERT_FALSE(m_data.empty());
    }
    void TearDown() override {
        GameSocialFixture::TearDown();
        m_server.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_data, ec);
    }
    // Stopped after the fixture's tear-down has closed the client's idle connections.
    ServerProcess& start(const std::vector<std::string>& extra) {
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
    ASSERT_GT(real.port(), 0);
    ScoreServerConfig::setBaseUrl("http://127.0.0.1:" + std::to_string(real.port()) + "/zelvo/");
    testsupport::LogCapture log;

    ASSERT_TRUE(DBHandler::m_instance.setRateConfig(0));
    SynNetConfig::m_instance.syn();
    ASSERT_GE(stepUntil([&] { return DBHandler::m_instance.getRateConfig() == 4; }), 0);

    // Alice wins levels 1, 2 and 4 and uploads.
    social::SocialNetwork::getInstance()->setCurrentUser(social::SocialUser::create("alice", "Alice"));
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
    FBHandler::m_instance.fbFriendsCallback(200, "", friends);
    ASSERT_GE(stepUntil([&] { return notes.has("net_fetchfriendsscore_success"); }), 0);
    const Json::Value& scores = SynLevelScore::m_instance.getFriendsScore();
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
    ASSERT_GE(stepUntil([&] { return log.count("SCORE SERVER:") == 2; }), 0);
    stepFrames(3);
    EXPECT_TRUE(SynLevelScore::m_instance.getFriendsScore().isNull());
    EXPECT_FALSE(notes.has("net_fetchfriendsscore_success"));
}

#endif
