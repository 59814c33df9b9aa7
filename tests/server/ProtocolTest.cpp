// The score protocol end to end against the real server on loopback, on both backends.
#include "ServerTestSupport.h"

using namespace servertest;

namespace {

// Runs each case once per storage backend, against a server in this process on storage of the
// test's own. The tests talk to it only through HTTP clients, so what they compare has passed
// through form encoding, the store and the reply. The storage must outlive any server opened on
// it.
class ScoreProtocolTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // The skip macro returns from SetUp, so both pointers stay null and googletest doesn't run
        // the test body. TearDown still runs, and resetting null pointers does nothing.
        SKIP_WITHOUT_BACKEND(GetParam());
        space_.reset(new StorageSpace(GetParam()));
        server_.reset(new RunningServer(space_->setting()));
        ASSERT_TRUE(server_->ok());
    }
    void TearDown() override {
        // The server goes first: it holds the store open, while the StorageSpace destructor
        // deletes the folder or drops the schema beneath it.
        server_.reset();
        space_.reset();
    }
    std::unique_ptr<StorageSpace> space_;
    std::unique_ptr<RunningServer> server_;
};

TEST_P(ScoreProtocolTest, UploadThenFetchGivesTheFriendsScoresBack) {
    auto client = server_->client();
    std::string body;
    ASSERT_EQ(200, upload(client, uploadDocument("1001", {300, 0, 2500}), &body));
    EXPECT_EQ("1", body);
    ASSERT_EQ(200, upload(client, uploadDocument("1002", {40}), &body));

    // Ids are asked for out of order on purpose. JsonCpp returns member names sorted by key, so
    // the comparison below doesn't depend on request order.
    Json::Value reply = fetchFriends(client, {"1002", "1001", "never-seen"});
    ASSERT_TRUE(reply.isObject());
    EXPECT_EQ((std::vector<std::string>{"1001", "1002"}), reply.getMemberNames()) << "unknown ids are left out";
    const Json::Value& first = reply["1001"];
    EXPECT_EQ(3, first["max"].asInt());
    EXPECT_EQ(300, first["L001_score"].asInt());
    EXPECT_EQ(0, first["L002_score"].asInt());
    EXPECT_EQ(2500, first["L003_score"].asInt());
    // Four members are "max" and three level keys, so the zero score of level 2 is sent back as a
    // key rather than dropped.
    EXPECT_EQ(4u, first.size());
    EXPECT_TRUE(first["max"].isInt() && first["L003_score"].isInt());
    EXPECT_EQ(1, reply["1002"]["max"].asInt());
    EXPECT_EQ(40, reply["1002"]["L001_score"].asInt());
}

TEST_P(ScoreProtocolTest, ScoresAndMaxOnlyEverGoUp) {
    auto client = server_->client();
    ASSERT_EQ(200, upload(client, uploadDocument("2001", {500, 800, 900})));
    // A later upload from another device: lower on level 1, higher on 2, fewer levels.
    ASSERT_EQ(200, upload(client, uploadDocument("2001", {100, 950})));
    // Each value is merged by itself: "max" stays 3 although the second upload says 2, level 1
    // keeps 500 against 100, level 2 rises from 800 to 950, and level 3, not sent again, keeps
    // 900.
    Json::Value reply = fetchFriends(client, {"2001"});
    ASSERT_TRUE(reply.isObject());
    EXPECT_EQ(3, reply["2001"]["max"].asInt());
    EXPECT_EQ(500, reply["2001"]["L001_score"].asInt());
    EXPECT_EQ(950, reply["2001"]["L002_score"].asInt());
    EXPECT_EQ(900, reply["2001"]["L003_score"].asInt());
}

TEST_P(ScoreProtocolTest, ALevelMissingFromTheUploadKeepsItsStoredScore) {
    auto client = server_->client();
    ASSERT_EQ(200, upload(client, uploadDocument("2101", {700, 600})));
    Json::Value partial = uploadDocument("2101", {710, 0});
    // The document still says "max" 2, so level 2 lies within the announced range but has no key.
    // The server must read that as not sent; the stored 600 stays.
    partial["scores"].removeMember("L002_score");
    ASSERT_EQ(200, upload(client, partial));
    Json::Value reply = fetchFriends(client, {"2101"});
    EXPECT_EQ(710, reply["2101"]["L001_score"].asInt());
    EXPECT_EQ(600, reply["2101"]["L002_score"].asInt());
}

TEST_P(ScoreProtocolTest, APlayerFarIntoTheGameUploadsEveryLevelInOneBody) {
    // A thousand levels make a form-encoded body of some 50 kB.
    std::vector<int> scores;
    for (int level = 1; level <= 1000; ++level)
        scores.push_back(level * 3);
    auto client = server_->client();
    ASSERT_EQ(200, upload(client, uploadDocument("7001", scores)));
    Json::Value reply = fetchFriends(client, {"7001"});
    ASSERT_TRUE(reply.isObject());
    // The size is "max" plus a thousand level keys. Keys are padded to three digits and grow
    // beyond that, so level 7 is L007 with 7 * 3 = 21 and level 1000 is L1000 with 3000.
    EXPECT_EQ(1000, reply["7001"]["max"].asInt());
    EXPECT_EQ(1001u, reply["7001"].size());
    EXPECT_EQ(3000, reply["7001"]["L1000_score"].asInt());
    EXPECT_EQ(21, reply["7001"]["L007_score"].asInt());
}

TEST_P(ScoreProtocolTest, EmptyAndZeroCases) {
    auto client = server_->client();
    // A player with max 0 carries only "max"; friends lists may be empty.
    ASSERT_EQ(200, upload(client, uploadDocument("3001", {})));
    Json::Value reply = fetchFriends(client, {"3001"});
    ASSERT_TRUE(reply.isObject());
    EXPECT_EQ(0, reply["3001"]["max"].asInt());
    EXPECT_EQ(1u, reply["3001"].size());

    // fetchFriends gives a null value on any failure, so the isObject check tells an empty answer
    // from a failed request.
    reply = fetchFriends(client, {});
    ASSERT_TRUE(reply.isObject());
    EXPECT_EQ(0u, reply.size());
}

TEST_P(ScoreProtocolTest, TheReplyIsHexUnderThePayloadKey) {
    auto client = server_->client();
    ASSERT_EQ(200, upload(client, uploadDocument("4001", {12})));
    // Posted by hand because fetchFriends decodes the reply, and this test needs the raw body.
    auto res = client.Post("/zelvo/update?friend=1", encodeBody(styled(friendsDocument({"4001"}))),
                           "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    ASSERT_EQ(200, res->status);
    EXPECT_TRUE(zelvo::isStrictHex(res->body));
    EXPECT_EQ(std::string::npos, res->body.find_first_of("ABCDEF")) << "lower-case hex";
    // Finding a quoted level key in the decoded text shows that the key both sides share turns the
    // hex back into the JSON.
    EXPECT_NE(std::string::npos, zelvo::rc4DecodeHex(ZELVO_PAYLOAD_KEY, res->body).find("\"L001_score\""));
}

TEST_P(ScoreProtocolTest, RemoteConfigurationCarriesTheServersRate) {
    for (int rate : {0, 1, 7}) {
        ServerSettings settings;
        settings.rate = rate;
        // A second server on the same storage runs beside the fixture's own. The two don't collide
        // because each lets the system pick its port.
        RunningServer server(space_->setting(), settings);
        ASSERT_TRUE(server.ok());
        auto client = server.client();
        auto res = client.Get("/zelvo/android.html");
        ASSERT_TRUE(res);
        ASSERT_EQ(200, res->status);
        Json::Value config;
        std::istringstream in(res->body);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &config, nullptr)) << res->body;
        EXPECT_TRUE(config["rate"].isInt());
        EXPECT_EQ(rate, config["rate"].asInt());
    }
}

TEST_P(ScoreProtocolTest, ConcurrentUploadsOfOnePlayerKeepTheHighestOfEach) {
    // Eight devices of one player race; each level must end at the highest score any sent.
    std::vector<std::thread> devices;
    // Threads count failures instead of asserting, since a fatal assertion inside the lambda would
    // leave only the lambda and not the test.
    std::atomic<int> failures{0};
    for (int d = 0; d < 8; ++d)
        devices.emplace_back([&, d] {
            auto client = server_->client();
            for (int round = 0; round < 10; ++round) {
                std::vector<int> scores;
                // The modulus makes scores rise and fall between rounds, so keeping the last
                // upload isn't enough. For device 0 on level 1, round 3 sends 20 * 100 + 1 = 2001,
                // round 4 drops to 1, and round 9 ends at 1501.
                for (int level = 1; level <= 5; ++level)
                    scores.push_back(((d * 7 + round * 3 + level * 11) % 23) * 100 + level);
                if (upload(client, uploadDocument("5001", scores)) != 200)
                    ++failures;
            }
        });
    for (auto& t : devices)
        t.join();
    EXPECT_EQ(0, failures.load());
    auto client = server_->client();
    Json::Value reply = fetchFriends(client, {"5001"});
    // Works out the expected maximum over all 80 uploads with the same formula the threads used.
    // The two expressions must change together.
    for (int level = 1; level <= 5; ++level) {
        int best = 0;
        for (int d = 0; d < 8; ++d)
            for (int round = 0; round < 10; ++round)
                best = std::max(best, ((d * 7 + round * 3 + level * 11) % 23) * 100 + level);
        EXPECT_EQ(best, reply["5001"][levelScoreKey(level)].asInt()) << "level " << level;
    }
}

TEST_P(ScoreProtocolTest, ScoresSurviveAServerRestartOnTheSameStorage) {
    auto client = server_->client();
    ASSERT_EQ(200, upload(client, uploadDocument("6001", {111, 222})));
    // The old server must be gone before the new one is built. A single reset(new ...) would
    // construct the second while the first still had the storage open, and nothing would have been
    // reopened.
    server_.reset();
    server_.reset(new RunningServer(space_->setting()));
    ASSERT_TRUE(server_->ok());
    // A new client is needed because the restarted server picks its port afresh, while the old
    // client keeps the earlier one.
    auto again = server_->client();
    Json::Value reply = fetchFriends(again, {"6001"});
    EXPECT_EQ(222, reply["6001"]["L002_score"].asInt());
}

INSTANTIATE_TEST_SUITE_P(Backends, ScoreProtocolTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

} // namespace
