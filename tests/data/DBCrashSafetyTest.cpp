// Crash safety of the player database: a child process writes the user document again and
// again (each write one more invited friend, so the document grows over many pages) and is
// killed at a random moment, many times over. After every kill the file must open with the
// key, pass SQLite's integrity check and hold exactly the last completed write (or the one
// that was committed just before the kill but not yet reported).
#include "DBTestSupport.h"

#include "ZelvoConfig.h"

#include <json/reader.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>

namespace {

class DBCrashSafetyTest : public dbtest::DBFixture {};

Json::Value parse(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value v;
    reader->parse(text.data(), text.data() + text.size(), &v, nullptr);
    return v;
}

std::string friendId(int i) {
    return "friend-" + std::to_string(i);
}

// The child: open, then write forever, reporting the number of friends after each write.
[[noreturn]] void writeUntilKilled(int reportFd) {
    if (!DBHandler::m_instance.init())
        _exit(3);
    int n = static_cast<int>(DBHandler::m_instance.getInvitedFriends().size());
    if (write(reportFd, &n, sizeof n) != sizeof n)
        _exit(4);
    for (;;) {
        if (!DBHandler::m_instance.addInvitedFriend(friendId(n)))
            _exit(5);
        ++n;
        if (write(reportFd, &n, sizeof n) != sizeof n)
            _exit(6);
    }
}

TEST_F(DBCrashSafetyTest, KilledWritersLeaveTheLastCompletedWrite) {
    ASSERT_TRUE(db().init());
    db().close();

    std::mt19937 random(2026);
    const int kills = 40;
    int totalWrites = 0, hotJournals = 0, committedUnreported = 0;
    for (int round = 0; round < kills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeUntilKilled(fds[1]);
        }
        ::close(fds[1]);
        int start = -1, last = -1, value = 0;
        const int reportsBeforeKill = std::uniform_int_distribution<int>(1, 30)(random);
        for (int seen = 0; seen < reportsBeforeKill && read(fds[0], &value, sizeof value) == sizeof value;
             ++seen) {
            if (start < 0)
                start = value;
            last = value;
        }
        // Land the kill anywhere inside the following writes.
        usleep(std::uniform_int_distribution<int>(0, 4000)(random));
        kill(child, SIGKILL);
        while (read(fds[0], &value, sizeof value) == sizeof value)
            last = value;
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
        ASSERT_GE(last, 0) << "the writer never opened the file";
        totalWrites += last - start;

        std::error_code ec;
        if (std::filesystem::file_size(dbPath() + "-journal", ec) > 0 && !ec)
            ++hotJournals;

        // The next round's writer opens the file through init first (and stops at once if
        // that fails); here the file is checked from outside.
        dbtest::RawDb raw(dbPath(), ZELVO_DB_KEY);
        ASSERT_EQ(raw.scalar("PRAGMA integrity_check"), "ok") << "round " << round;
        const Json::Value friends =
            parse(raw.scalar("SELECT INFO FROM USERINFO WHERE KEY = 0"))["invitedFriends"];
        ASSERT_TRUE(friends.isArray()) << "round " << round;
        const int stored = static_cast<int>(friends.size());
        ASSERT_TRUE(stored == last || stored == last + 1)
            << "round " << round << ": " << stored << " vs " << last;
        if (stored == last + 1)
            ++committedUnreported;
        for (int i = 0; i < stored; ++i)
            ASSERT_EQ(friends[i].asString(), friendId(i)) << "round " << round;
    }
    ASSERT_TRUE(db().init());
    EXPECT_GE(db().getInvitedFriends().size(), static_cast<size_t>(totalWrites));
    std::printf("[ figures  ] %d kills, %d completed writes, %d kills left a journal to roll back, "
                "%d kills fell between a commit and its report\n",
                kills, totalWrites, hotJournals, committedUnreported);
    RecordProperty("kills", kills);
    RecordProperty("writes", totalWrites);
    RecordProperty("hot_journals", hotJournals);
    EXPECT_GT(totalWrites, kills);
}

} // namespace
