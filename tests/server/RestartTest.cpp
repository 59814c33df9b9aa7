// The real program as a child process: killed outright in the middle of a stream of uploads
// and started again, every upload it acknowledged is there; stopped with SIGTERM, it answers
// what it accepted, exits cleanly and loses nothing.
#include "ServerTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

using namespace servertest;

namespace {

// zelvo-score-server on a free port; the port is read from its start-up line.
class ServerProcess {
public:
    // Forks the server with its standard output on a pipe and waits for the start-up line. On
    // failure port() stays -1, which is why the tests check it before connecting.
    explicit ServerProcess(const std::string& storage) {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            // The pipe's write end becomes standard output first; only then can both original
            // descriptors be closed without losing the channel to the parent.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDERR_FILENO);
            // The storage setting goes through the environment: no password on a command line.
            setenv("ZELVO_SCORE_STORAGE", storage.c_str(), 1);
            execl(ZELVO_SCORE_SERVER_PROGRAM, ZELVO_SCORE_SERVER_PROGRAM, "--port", "0", "--threads", "4",
                  static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit ends the child without running the exit handlers
            // or flushing the stdio buffers copied from the test process.
            _exit(127);
        }
        // The parent gives up its copy of the write end. Otherwise a child that died early would
        // never produce end-of-file, and readLine would sit out its timeout.
        close(out[1]);
        output_ = out[0];
        startLine_ = readLine(10000);
        // The searched text is six characters long, so + 6 lands on the first digit, and atoi
        // stops at the first character that isn't one: "(port 40123)" gives 40123.
        size_t at = startLine_.find("(port ");
        if (at != std::string::npos)
            port_ = std::atoi(startLine_.c_str() + at + 6);
    }
    ~ServerProcess() {
        // A child already collected by waitExit is left alone, since the system may have given its
        // pid to another process. Otherwise the waitpid after the kill keeps a zombie from staying
        // behind.
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0)
            close(output_);
    }
    int port() const { return port_; }
    const std::string& startLine() const { return startLine_; }
    void signal(int number) { kill(pid_, number); }
    // Exit status once the child has ended (within the time allowed), or -1.
    int waitExit(int milliseconds) {
        // Polls every 10 ms without blocking. The result is the raw waitpid status, to be taken
        // apart with WIFEXITED, WIFSIGNALED and WEXITSTATUS, not an exit code.
        for (int waited = 0; waited < milliseconds; waited += 10) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    std::string readLine(int timeoutMs) {
        std::string line;
        char c = 0;
        pollfd p{output_, POLLIN, 0};
        // Reads byte by byte so nothing past the newline is consumed. The timeout applies to the
        // wait for each byte, not to the whole line; on timeout or end-of-file the text so far is
        // returned.
        while (poll(&p, 1, timeoutMs) > 0 && read(output_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    pid_t pid_ = -1;
    int output_ = -1;
    int port_ = -1;
    bool reaped_ = false;
    std::string startLine_;
};

// Several players upload a rising score on a rising level, each from its own connection;
// acknowledged[player] holds the last upload the server answered "1" to.
class UploadStream {
public:
    // The result vector gets its full size before any thread starts and is never resized, so each
    // thread can write its own element without a lock.
    UploadStream(int port, int players) : acknowledged_(size_t(players)) {
        for (int p = 0; p < players; ++p)
            threads_.emplace_back([this, port, p] {
                httplib::Client client("127.0.0.1", port);
                client.set_connection_timeout(2, 0);
                client.set_read_timeout(5, 0);
                // Upload n adds a level and raises each earlier one by a point: n = 3 sends 13,
                // 23, 33 and n = 4 sends 14, 24, 34, 44. A stored score therefore shows which
                // upload it came from.
                for (int n = 1; n <= 400 && !stop_; ++n) {
                    std::vector<int> scores;
                    for (int level = 1; level <= n; ++level)
                        scores.push_back(level * 10 + n);
                    std::string body;
                    int status = upload(client, uploadDocument("stream" + std::to_string(p), scores), &body);
                    // Only an answered upload counts as acknowledged. A status of -1 means no
                    // reply came, which is expected once the server is stopped, so it counts
                    // neither as an acknowledgement nor as a wrong reply.
                    if (status == 200 && body == "1") {
                        acknowledged_[size_t(p)] = n;
                        ++acks_;
                    } else if (status > 0) {
                        ++wrongReplies_;
                    }
                }
            });
    }
    // Joins the threads even when a failed assertion leaves the test early; destroying a joinable
    // std::thread would terminate the program.
    ~UploadStream() { finish(); }
    void waitForAcks(int count) {
        // Gives up after 2000 * 5 ms, about ten seconds, so returning doesn't prove the count was
        // reached.
        for (int i = 0; i < 2000 && acks_ < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Each thread ends its current request before it sees the flag. Calling this again is harmless
    // because joined threads are skipped.
    void finish() {
        stop_ = true;
        for (auto& t : threads_)
            if (t.joinable())
                t.join();
    }
    int acks() const { return acks_; }
    int wrongReplies() const { return wrongReplies_; }
    // Read this only after finish(): the elements are plain ints, and the join is what makes the
    // threads' writes visible.
    const std::vector<int>& acknowledged() const { return acknowledged_; }

private:
    std::vector<int> acknowledged_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stop_{false};
    std::atomic<int> acks_{0};
    std::atomic<int> wrongReplies_{0};
};

// Upload n of a player carries levels 1..n with level * 10 + n.
void expectAcknowledgedStored(int port, const std::vector<int>& acknowledged) {
    httplib::Client client("127.0.0.1", port);
    std::vector<std::string> ids;
    for (size_t p = 0; p < acknowledged.size(); ++p)
        ids.push_back("stream" + std::to_string(p));
    Json::Value reply = fetchFriends(client, ids);
    ASSERT_TRUE(reply.isObject());
    for (size_t p = 0; p < acknowledged.size(); ++p) {
        int n = acknowledged[p];
        // Nothing was promised to a player without an acknowledged upload, who may be absent from
        // the reply.
        if (n == 0)
            continue;
        const Json::Value& player = reply[ids[p]];
        ASSERT_TRUE(player.isObject()) << ids[p];
        // One upload more may have been stored before its reply was lost; never one less.
        EXPECT_GE(player["max"].asInt(), n) << ids[p];
        // With n = 5, level 2 must hold at least 25; if upload 6 was stored but its reply lost, it
        // holds 26.
        for (int level = 1; level <= n; ++level)
            EXPECT_GE(player[levelScoreKey(level)].asInt(), level * 10 + n) << ids[p] << " level " << level;
    }
}

class RestartTest : public testing::TestWithParam<Backend> {};

TEST_P(RestartTest, EveryAcknowledgedUploadSurvivesAKill) {
    SKIP_WITHOUT_BACKEND(GetParam());
    StorageSpace space(GetParam());
    std::vector<int> acknowledged;
    {
        ServerProcess server(space.setting());
        ASSERT_GT(server.port(), 0) << "start-up line: " << server.startLine();
        UploadStream stream(server.port(), 4);
        stream.waitForAcks(150);
        // SIGKILL can't be caught, so no shutdown code runs and only what was already stored can
        // survive. With four players sending up to 400 uploads each, 150 acknowledgements normally
        // leave the stream still running.
        server.signal(SIGKILL);
        int status = server.waitExit(5000);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Must come before the results are copied, as the threads may still be writing them.
        stream.finish();
        EXPECT_GE(stream.acks(), 150);
        EXPECT_EQ(0, stream.wrongReplies());
        acknowledged = stream.acknowledged();
    }
    ServerProcess again(space.setting());
    ASSERT_GT(again.port(), 0) << "start-up line: " << again.startLine();
    expectAcknowledgedStored(again.port(), acknowledged);
}

TEST_P(RestartTest, StopSignalsEndCleanlyAfterAnsweringWhatItTook) {
    SKIP_WITHOUT_BACKEND(GetParam());
    for (int stopSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(stopSignal == SIGTERM ? "SIGTERM" : "SIGINT");
        StorageSpace space(GetParam());
        std::vector<int> acknowledged;
        {
            ServerProcess server(space.setting());
            ASSERT_GT(server.port(), 0) << "start-up line: " << server.startLine();
            EXPECT_NE(std::string::npos, server.startLine().find("http://127.0.0.1:"));
            EXPECT_NE(std::string::npos,
                      server.startLine().find(GetParam() == Backend::Sqlite ? "SQLite" : "PostgreSQL"));
            if (GetParam() == Backend::Postgres) {
                std::string url = postgresUrl();
                // The search starts past "://" to skip the scheme's colon. Requiring the colon
                // before the '@' rejects a port's colon: user@host:5432 has no password, so the
                // check is left out.
                size_t colon = url.find(':', url.find("://") + 3), at = url.find('@');
                if (colon != std::string::npos && at != std::string::npos && colon < at) {
                    std::string password = url.substr(colon + 1, at - colon - 1);
                    EXPECT_EQ(std::string::npos, server.startLine().find(password)) << "password shown at start-up";
                }
            }
            UploadStream stream(server.port(), 4);
            stream.waitForAcks(100);
            server.signal(stopSignal);
            int status = server.waitExit(15000);
            stream.finish();
            // The server must end by its own exit. A process killed by the signal's default
            // action, or one still running after 15 seconds, fails here.
            ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
            EXPECT_EQ(0, WEXITSTATUS(status));
            EXPECT_EQ(0, stream.wrongReplies()) << "a request in flight got an error reply";
            acknowledged = stream.acknowledged();
        }
        ServerProcess again(space.setting());
        ASSERT_GT(again.port(), 0);
        expectAcknowledgedStored(again.port(), acknowledged);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RestartTest, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

} // namespace
