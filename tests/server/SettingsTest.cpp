// The server's settings: defaults of this build, environment, command line, refusals.
#include "ServerTestSupport.h"

using namespace servertest;

namespace {

SettingsOutcome parse(std::vector<const char*> args, ServerSettings& settings, std::string& error,
                      std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), "zelvo-score-server");
    return parseSettings(int(args.size()), args.data(),
                         [&](const char* name) -> const char* {
                             auto found = env.find(name);
                             return found == env.end() ? nullptr : found->second.c_str();
                         },
                         settings, error);
}

TEST(ServerSettings, DefaultsComeFromTheBuild) {
    ServerSettings settings;
    std::string error;
    ASSERT_EQ(SettingsOutcome::Run, parse({}, settings, error));
    EXPECT_EQ("127.0.0.1", settings.host);
    EXPECT_EQ(ZELVO_SCORE_SERVER_PORT, settings.port);
    EXPECT_EQ(ZELVO_PAYLOAD_KEY, settings.payloadKey);
    EXPECT_EQ("", settings.storage);
}

TEST(ServerSettings, CommandLineAndEnvironment) {
    ServerSettings settings;
    std::string error;
    ASSERT_EQ(SettingsOutcome::Run,
              parse({"--port", "0", "--host=127.0.0.2", "--storage", "sqlite:/tmp/x.db", "--max-friends", "7",
                     "--max-level=50", "--max-score", "900", "--max-body", "1024", "--rate", "0", "--threads", "3"},
                    settings, error, {{"ZELVO_SCORE_STORAGE", "postgres://ignored"}, {"ZELVO_PAYLOAD_KEY", "envkey"}}))
        << error;
    EXPECT_EQ(0, settings.port);
    EXPECT_EQ("127.0.0.2", settings.host);
    EXPECT_EQ("sqlite:/tmp/x.db", settings.storage) << "the command line wins";
    EXPECT_EQ(7, settings.maxFriends);
    EXPECT_EQ(50, settings.maxLevel);
    EXPECT_EQ(900, settings.maxScore);
    EXPECT_EQ(1024u, settings.maxBodyBytes);
    EXPECT_EQ(0, settings.rate);
    EXPECT_EQ(3, settings.threads);
    EXPECT_EQ("envkey", settings.payloadKey);

    ASSERT_EQ(SettingsOutcome::Run, parse({}, settings, error, {{"ZELVO_SCORE_STORAGE", "postgres://db"}}));
    EXPECT_EQ("postgres://db", settings.storage);
}

TEST(ServerSettings, KeyFile) {
    StorageSpace space(Backend::Sqlite);
    std::string path = space.dir() + "/key";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("file_key\n", f);
    std::fclose(f);
    ServerSettings settings;
    std::string error;
    ASSERT_EQ(SettingsOutcome::Run, parse({"--payload-key-file", path.c_str()}, settings, error));
    EXPECT_EQ("file_key", settings.payloadKey);
    EXPECT_EQ(SettingsOutcome::Error, parse({"--payload-key-file", "/nonexistent/key"}, settings, error));
}

TEST(ServerSettings, RefusesBadOptions) {
    const std::vector<std::vector<const char*>> bad = {
        {"--port", "65536"}, {"--port", "-1"},     {"--port", "12x"},      {"--port"},
        {"--max-friends", ""}, {"--threads", "0"}, {"--max-score", "3000000000"}, {"--bogus"},
        {"--storage", ""},   {"--max-level", "0"}, {"--max-body", "1"},
    };
    for (const auto& args : bad) {
        ServerSettings settings;
        std::string error;
        EXPECT_EQ(SettingsOutcome::Error, parse(args, settings, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
    ServerSettings settings;
    std::string error;
    EXPECT_EQ(SettingsOutcome::Error, parse({}, settings, error, {{"ZELVO_PAYLOAD_KEY", ""}}));
    EXPECT_EQ(SettingsOutcome::Help, parse({"--port", "1", "--help"}, settings, error));
}

TEST(ServerSettings, StorageIsShownWithoutPasswords) {
    struct Case {
        std::string setting, shown;
    } cases[] = {
        {"postgresql://zelvo:s3cret@127.0.0.1:5432/db", "postgresql://zelvo:***@127.0.0.1:5432/db"},
        {"postgres://zelvo@host/db", "postgres://zelvo@host/db"},
        {"postgres://host/db?user=a&password=s3cret&sslmode=disable",
         "postgres://host/db?user=a&password=***&sslmode=disable"},
        {"postgres://u:p%40ss@host/db?password=s3cret", "postgres://u:***@host/db?password=***"},
        {"sqlite:/var/lib/zelvo/scores.db", "sqlite:/var/lib/zelvo/scores.db"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, describeStorageSetting(c.setting));
}

} // namespace
