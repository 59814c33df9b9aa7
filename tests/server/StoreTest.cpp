// The stores' promises that the protocol tests cannot reach: an upload that fails half-way
// leaves nothing behind (the failure is forced by a trigger on one level's row) and the
// server then answers 503, not success.
#include "ServerTestSupport.h"

#include <sqlite3.h>

using namespace servertest;

namespace {

class StoreTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_BACKEND(GetParam());
        space_.reset(new StorageSpace(GetParam()));
    }

    // Makes every write of level 5's row fail until dropped.
    void refuseLevelFive(bool on) {
        if (GetParam() == Backend::Sqlite) {
            sqlite3* db = nullptr;
            ASSERT_EQ(SQLITE_OK, sqlite3_open(space_->sqlitePath().c_str(), &db));
            const char* sql = on ? "CREATE TRIGGER refuse_five_insert BEFORE INSERT ON zelvo_scores WHEN NEW.level = 5 "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                                   "CREATE TRIGGER refuse_five_update BEFORE UPDATE ON zelvo_scores WHEN NEW.level = 5 "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                                 : "DROP TRIGGER refuse_five_insert; DROP TRIGGER refuse_five_update;";
            char* error = nullptr;
            EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, &error)) << (error ? error : "");
            sqlite3_free(error);
            sqlite3_close(db);
        } else {
            const std::string s = space_->schema();
            postgresExec(postgresUrl(),
                         on ? "CREATE FUNCTION " + s + ".refuse_five() RETURNS trigger LANGUAGE plpgsql AS "
                                  "$$ BEGIN RAISE EXCEPTION 'refused'; END $$;"
                                  "CREATE TRIGGER refuse_five BEFORE INSERT OR UPDATE ON " + s +
                                  ".zelvo_scores FOR EACH ROW WHEN (NEW.level = 5) EXECUTE FUNCTION " + s +
                                  ".refuse_five();"
                            : "DROP TRIGGER refuse_five ON " + s + ".zelvo_scores; DROP FUNCTION " + s +
                                  ".refuse_five();");
        }
    }

    std::unique_ptr<StorageSpace> space_;
};

TEST_P(StoreTest, AFailedUploadStoresNothingAndIsNotAcknowledged) {
    RunningServer server(space_->setting());
    ASSERT_TRUE(server.ok());
    auto client = server.client();
    ASSERT_EQ(200, upload(client, uploadDocument("known", {1, 2})));
    refuseLevelFive(true);
    ServerLogCapture log;

    EXPECT_EQ(503, upload(client, uploadDocument("known", {100, 200, 300, 400, 500, 600})));
    EXPECT_EQ(503, upload(client, uploadDocument("newcomer", {7, 7, 7, 7, 7})));
    EXPECT_GE(log.count("not stored"), 2);

    Json::Value reply = fetchFriends(client, {"known", "newcomer"});
    ASSERT_TRUE(reply.isObject());
    EXPECT_FALSE(reply.isMember("newcomer")) << "not even the player row";
    EXPECT_EQ(2, reply["known"]["max"].asInt()) << "max rolled back with the levels";
    EXPECT_EQ(1, reply["known"]["L001_score"].asInt());
    EXPECT_EQ(2, reply["known"]["L002_score"].asInt());

    refuseLevelFive(false);
    EXPECT_EQ(200, upload(client, uploadDocument("known", {100, 200, 300, 400, 500, 600})));
    reply = fetchFriends(client, {"known"});
    EXPECT_EQ(6, reply["known"]["max"].asInt());
    EXPECT_EQ(500, reply["known"]["L005_score"].asInt());
}

TEST_P(StoreTest, UploadsArrivingTogetherAreJudgedOneByOne) {
    // Uploads that reach the store at the same moment may share a transaction: the failing
    // ones (five levels, refused by the trigger) must not take the good ones down, nor the
    // other way round.
    RunningServer server(space_->setting());
    ASSERT_TRUE(server.ok());
    refuseLevelFive(true);
    ServerLogCapture log;
    std::vector<std::thread> players;
    std::vector<int> statuses(24, 0);
    for (int p = 0; p < 24; ++p)
        players.emplace_back([&, p] {
            auto client = server.client();
            std::vector<int> scores(p % 3 == 0 ? 5 : 4, 100 + p);
            statuses[size_t(p)] = upload(client, uploadDocument("batch" + std::to_string(p), scores));
        });
    for (auto& t : players)
        t.join();
    std::vector<std::string> ids;
    for (int p = 0; p < 24; ++p)
        ids.push_back("batch" + std::to_string(p));
    auto client = server.client();
    Json::Value reply = fetchFriends(client, ids);
    ASSERT_TRUE(reply.isObject());
    for (int p = 0; p < 24; ++p) {
        SCOPED_TRACE(ids[size_t(p)]);
        if (p % 3 == 0) {
            EXPECT_EQ(503, statuses[size_t(p)]);
            EXPECT_FALSE(reply.isMember(ids[size_t(p)]));
        } else {
            EXPECT_EQ(200, statuses[size_t(p)]);
            EXPECT_EQ(4, reply[ids[size_t(p)]]["max"].asInt());
            EXPECT_EQ(100 + p, reply[ids[size_t(p)]]["L004_score"].asInt());
        }
    }
}

TEST_P(StoreTest, LoadKeepsTheRequestOrderAndSkipsStrangers) {
    std::string error;
    auto store = openScoreStore(space_->setting(), "", 2, error);
    ASSERT_TRUE(store) << error;
    for (const char* id : {"p3", "p1", "p2"}) {
        PlayerScores player;
        player.fbid = id;
        player.maxLevel = 1;
        player.scores[1] = int(id[1] - '0') * 10;
        ASSERT_TRUE(store->saveUpload(player));
    }
    std::vector<PlayerScores> players;
    ASSERT_TRUE(store->loadPlayers({"p2", "stranger", "p3", "p1", "with\"quote\\"}, players));
    ASSERT_EQ(3u, players.size());
    EXPECT_EQ("p2", players[0].fbid);
    EXPECT_EQ("p3", players[1].fbid);
    EXPECT_EQ("p1", players[2].fbid);
    EXPECT_EQ(20, players[0].scores[1]);
    ASSERT_TRUE(store->loadPlayers({}, players));
    EXPECT_TRUE(players.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

TEST(StoreSetting, ChoosesTheBackendAndNamesIt) {
    StorageSpace space(Backend::Sqlite);
    std::string error;
    auto byPath = openScoreStore(space.dir() + "/a.db", "", 1, error);
    ASSERT_TRUE(byPath) << error;
    EXPECT_EQ("SQLite " + space.dir() + "/a.db", byPath->description());
    auto byDefault = openScoreStore("", space.dir(), 1, error);
    ASSERT_TRUE(byDefault) << error;
    EXPECT_EQ("SQLite " + space.dir() + "/scores.db", byDefault->description());
    EXPECT_FALSE(openScoreStore("sqlite:/nonexistent-folder/x/scores.db", "", 1, error));
    EXPECT_NE(std::string::npos, error.find("/nonexistent-folder/x/scores.db")) << error;
    EXPECT_FALSE(openScoreStore("postgresql://nobody:secret@127.0.0.1:1/none?connect_timeout=2", "", 1, error));
    EXPECT_NE(std::string::npos, error.find("PostgreSQL")) << error;
    EXPECT_EQ(std::string::npos, error.find("secret")) << "no password in messages: " << error;
}

} // namespace
