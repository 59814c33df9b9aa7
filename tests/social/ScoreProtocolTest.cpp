// The score-server clients against a recording loopback server: the exact upload and
// friends documents, no upload without a current user, the rate configuration, a good
// friends' reply stored and announced, and every kind of bad reply changing nothing,
// posting nothing and logging one line.
#include "GameSocialFixture.h"

#include "ZelvoConfig.h"
#include "support/LogCapture.h"

using namespace socialtest;

namespace {

// Each server test scripts a reply, starts a request on SynLevelScore or SynNetConfig, and steps
// frames until a log line, a notification or a changed rate shows that the answer was handled. The
// upload and configure helpers wrap that cycle, while the friends tests run it inline. The
// clients, the database and the friends handler are shared instances, so cases in a loop see what
// earlier ones left unless they reset it. The LogCapture has to exist before the request starts,
// because both the waiting and the counting read it. The last test sends nothing and checks only
// where ScoreServerConfig takes its address and key from.
class ScoreProtocolTest : public GameSocialFixture {
  protected:
    void setUser(const std::string& id) {
        social::SocialNetwork::getInstance()->setCurrentUser(social::SocialUser::create(id, "Name " + id));
    }
    // Sends the upload and steps until its completion was logged.
    Received upload(testsupport::LogCapture& log) {
        // Forgetting earlier requests makes got[0] this upload and not one of a previous case. If
        // none arrived, an empty Received goes back, so the caller's checks fail instead of an
        // empty vector being indexed.
        server.clear();
        SynLevelScore::m_instance.submitScore();
        // A 200 reply ends the wait with the first line, a refused one with the second. This is an
        // EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_GE(
            stepUntil([&] { return log.contains("post score status is") || log.contains("SCORE SERVER:"); }),
            0);
        auto got = receivedAt("/zelvo/update");
        return got.empty() ? Received() : got[0];
    }
    // Runs the configuration request to its end with the given reply (or a dead server).
    void configure(testsupport::LogCapture& log, bool& done) {
        // Read before syn(), since a changed rate is the only sign of success waited for here. The
        // caller must therefore store a rate that the reply does not carry: with 7 stored and a
        // reply of 3, the wait ends when 3 appears.
        const int before = DBHandler::m_instance.getRateConfig();
        SynNetConfig::m_instance.syn();
        done =
            stepUntil(
                [&] {
                    return log.contains("SCORE SERVER:") || DBHandler::m_instance.getRateConfig() != before;
                },
                5000) >= 0;
        // Gives a second log line or a late write the chance to show before the caller counts.
        stepFrames(2);
    }
    NotificationLog notes;
};

// The empty check is needed because find_first_not_of also returns npos for an empty string, which
// would then pass as hex.
bool isLowerHex(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

TEST_F(ScoreProtocolTest, UploadCarriesEveryLevelUpToMaxWithMissingOnesAsZero) {
    // "max" is the highest level with a score, not the number of stored scores: levels 1 and 3
    // give 3, and the gap at level 2 is sent as 0.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> scores; // (level, score) written to the database
        const char* expected;
    } cases[] = {
        {"max 0", {}, "{\"fbid\": \"alice\", \"scores\": {\"max\": 0}}"},
        {"max 3, level 2 missing",
         {{1, 100}, {3, 300}},
         "{\"fbid\": \"alice\", \"scores\": {\"max\": 3, \"L001_score\": 100, \"L002_score\": 0, "
         "\"L003_score\": 300}}"},
    };
    setUser("alice");
    server.reply(200, "1");
    // The order of the cases matters: scores written by one stay in the database for the next, so
    // "max 0" has to run while it is still empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto [level, score] : c.scores)
            ASSERT_TRUE(DBHandler::m_instance.updateScore(level, score));
        testsupport::LogCapture log;
        Received r = upload(log);
        EXPECT_EQ(r.method, "POST");
        // Fatal because the lines below cut off these five characters, and substr(5) throws on a
        // shorter body, such as the empty one that upload returns when nothing arrived.
        ASSERT_EQ(r.body.compare(0, 5, "data="), 0);
        EXPECT_TRUE(isLowerHex(r.body.substr(5)));
        const std::string text = GameUtil::decoderc4Hex(ScoreServerConfig::payloadKey(), r.body.substr(5));
        EXPECT_NE(text.find('\n'), std::string::npos); // the styled, multi-line form
        // Compared as parsed values, so spacing and member order do not count; only the newline
        // check above looks at the layout.
        EXPECT_EQ(parseJson(text), parseJson(c.expected));
        EXPECT_TRUE(log.contains("strURL: " + server.url("/zelvo/update")));
        EXPECT_TRUE(log.contains("post score status is 1"));
    }
    EXPECT_TRUE(notes.posted().empty());
}

TEST_F(ScoreProtocolTest, NoUploadWithoutACurrentUser) {
    // With a score stored there is something to upload, which leaves the missing user as the
    // reason for sending nothing.
    ASSERT_TRUE(DBHandler::m_instance.updateScore(1, 100));
    social::SocialNetwork::getInstance()->setCurrentUser(nullptr);
    server.reply(200, "{\"rate\": 2}");
    SynLevelScore::m_instance.submitScore();
    SynNetConfig::m_instance.syn(); // a later request, so "nothing arrived" is not just "not yet"
    ASSERT_GE(stepUntil([&] { return DBHandler::m_instance.getRateConfig() == 2; }), 0);
    stepFrames(5);
    auto got = server.received();
    // The one request is the configuration's, so submitScore sent none.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].target, "/zelvo/android.html");
}

TEST_F(ScoreProtocolTest, UploadRepliesAreOnlyLogged) {
    setUser("alice");
    // The status decides before the body does: a 500 with body "1" is still a failure. Under
    // status 200 an empty body counts as 0.
    struct Case {
        int status;
        std::string body;
        const char* line;
    } cases[] = {{200, "1", "post score status is 1"},
                 {200, "0", "post score status is 0"},
                 {200, "", "post score status is 0"},
                 {500, "1", "SCORE SERVER: update failed (status 500"},
                 {400, "0", "SCORE SERVER: update failed (status 400"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.reply(c.status, c.body);
        testsupport::LogCapture log;
        upload(log);
        EXPECT_EQ(log.count(c.line), 1);
        // Counting the common prefix also catches a second failure line with other wording.
        EXPECT_EQ(log.count("SCORE SERVER:"), c.status == 200 ? 0 : 1);
    }
    EXPECT_TRUE(notes.posted().empty());
}

TEST_F(ScoreProtocolTest, TheFriendsRequestListsTheHandlersFriends) {
    struct Case {
        std::vector<std::string> friends;
        const char* expected;
    } cases[] = {{{}, "{\"friends\": []}"}, {{"bob", "carol"}, "{\"friends\": [\"bob\", \"carol\"]}"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        notes.clear();
        // Callbacks add to the handler's list: bob and carol arrive in separate calls and are both
        // expected in one request. Friends kept from an earlier case would be listed too.
        FBHandler::m_instance.clearFriends();
        for (const std::string& id : c.friends)
            FBHandler::m_instance.fbFriendsCallback(200, "", [&] {
                social::SocialFriendList* list = social::SocialFriendList::create();
                list->add(social::SocialFriend::create(id, id));
                return list;
            }());
        // Every friends callback starts a score request of its own: let all of them be answered
        // before the fetch, so that the fetch's request is the only one in flight.
        const int earlier = static_cast<int>(c.friends.size());
        // With no friends, earlier is 0 and the wait ends at once; with bob and carol it needs two
        // notifications.
        ASSERT_GE(stepUntil([&] { return notes.count("net_fetchfriendsscore_success") >= earlier; }), 0);
        stepFrames(3);
        // Drops the requests started by the callbacks, so that the size check below counts the
        // explicit fetch alone.
        server.clear();
        notes.clear();
        SynLevelScore::m_instance.fetchFriendsScore();
        ASSERT_GE(stepUntil([&] { return notes.has("net_fetchfriendsscore_success"); }), 0);
        auto got = receivedAt("/zelvo/update?friend=1");
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].method, "POST");
        EXPECT_EQ(decodeBody(got[0].body), parseJson(c.expected));
    }
}

TEST_F(ScoreProtocolTest, TheRateConfigurationComesFromTheIntegerRateOrIsZero) {
    // A missing rate is a valid answer meaning 0, a negative one is stored as it is, and a comment
    // ahead of the JSON is accepted.
    struct Case {
        const char* body;
        int rate;
    } cases[] = {{"{\"rate\": 3}", 3},
                 {"{}", 0},
                 {"{\"other\": 1}", 0},
                 {"{\"rate\": -1}", -1},
                 {"// comment\n{\"rate\": 4}", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // 7 is none of the expected rates, so configure can see the change, and a 0 must come from
        // the reply.
        ASSERT_TRUE(DBHandler::m_instance.setRateConfig(7));
        server.reply(200, c.body);
        testsupport::LogCapture log;
        bool done = false;
        configure(log, done);
        EXPECT_TRUE(done);
        EXPECT_EQ(DBHandler::m_instance.getRateConfig(), c.rate);
        EXPECT_EQ(log.count("SCORE SERVER:"), 0);
        auto got = receivedAt("/zelvo/android.html");
        ASSERT_FALSE(got.empty());
        // The server's record is not cleared between cases, so the last entry is the one that
        // belongs to this case.
        EXPECT_EQ(got.back().method, "GET");
    }
}

TEST_F(ScoreProtocolTest, ABadConfigurationReplyLeavesTheRateAlone) {
    // Far shorter than the slow server's 2000 ms delay, so that case ends in a timeout and not in
    // a late good reply.
    eng::HttpClient::getInstance()->setTimeoutForRead(0.3);
    // Unlike a missing rate, which gives 0, a rate of the wrong type makes the whole reply bad:
    // 2.5 is not cut to 2, and "3" is not read as a number. The 500 and slow replies carry a
    // usable rate of 3, so a 7 afterwards shows that it was not taken.
    struct Case {
        const char* name;
        int status;
        std::string body;
        int delayMs;
        bool dead;
    } cases[] = {
        {"server error", 500, "{\"rate\": 3}", 0, false},
        {"not JSON", 200, "<html>", 0, false},
        {"empty", 200, "", 0, false},
        {"not an object", 200, "[3]", 0, false},
        {"rate not a number", 200, "{\"rate\": \"3\"}", 0, false},
        {"rate not whole", 200, "{\"rate\": 2.5}", 0, false},
        {"slow server", 200, "{\"rate\": 3}", 2000, false},
        {"no server", 200, "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(DBHandler::m_instance.setRateConfig(7));
        server.reply(c.status, c.body, c.delayMs);
        ScoreServerConfig::setBaseUrl(c.dead ? "http://127.0.0.1:" + std::to_string(closedPort()) + "/zelvo/"
                                             : server.url("/zelvo/"));
        testsupport::LogCapture log;
        bool done = false;
        configure(log, done);
        // True also when the rate changed, because configure accepts either sign. The two checks
        // below tell a refused reply from an accepted one.
        EXPECT_TRUE(done);
        EXPECT_EQ(DBHandler::m_instance.getRateConfig(), 7);
        EXPECT_EQ(log.count("SCORE SERVER:"), 1);
    }
    EXPECT_TRUE(notes.posted().empty());
}

TEST_F(ScoreProtocolTest, AGoodFriendsReplyIsStoredAndAnnounced) {
    const std::string doc =
        "{\"bob\": {\"max\": 2, \"L001_score\": 10, \"L002_score\": 20}, \"carol\": {\"max\": 0}}";
    server.reply(200, encodeReply(doc));
    testsupport::LogCapture log;
    SynLevelScore::m_instance.fetchFriendsScore();
    ASSERT_GE(stepUntil([&] { return notes.has("net_fetchfriendsscore_success"); }), 0);
    EXPECT_EQ(notes.posted(), std::vector<std::string>{"net_fetchfriendsscore_success"});
    // The notification carries no data, so a listener has to fetch the scores through
    // getFriendsScore.
    EXPECT_EQ(notes.entries()[0].object.get(), nullptr);
    EXPECT_EQ(SynLevelScore::m_instance.getFriendsScore(), parseJson(doc));
    EXPECT_TRUE(log.contains("onFetchFriendsScore success"));
    // The logged text is the decoded reply with its spacing intact.
    EXPECT_TRUE(log.contains("SynLevelScore::onFetchFriendsScore --success-- " + doc));
    EXPECT_EQ(log.count("SCORE SERVER:"), 0);

    // A later good reply replaces the document as a whole.
    server.reply(200, encodeReply("{\"dave\": {\"max\": 1, \"L001_score\": 3}}"));
    // Without this the wait below would end at once on the first fetch's notification, and the
    // checks would read the old document.
    notes.clear();
    SynLevelScore::m_instance.fetchFriendsScore();
    ASSERT_GE(stepUntil([&] { return notes.has("net_fetchfriendsscore_success"); }), 0);
    EXPECT_FALSE(SynLevelScore::m_instance.getFriendsScore().isMember("bob"));
    EXPECT_EQ(SynLevelScore::m_instance.getFriendsScore()["dave"]["L001_score"].asInt(), 3);
}

TEST_F(ScoreProtocolTest, ABadFriendsReplyKeepsTheOldDocumentAndPostsNothing) {
    const std::string good = "{\"bob\": {\"max\": 1, \"L001_score\": 10}}";
    server.reply(200, encodeReply(good));
    SynLevelScore::m_instance.fetchFriendsScore();
    ASSERT_GE(stepUntil([&] { return notes.has("net_fetchfriendsscore_success"); }), 0);
    // A copy and not a reference, so a later change to the stored document cannot change what it
    // is compared with.
    const Json::Value before = SynLevelScore::m_instance.getFriendsScore();
    eng::HttpClient::getInstance()->setTimeoutForRead(0.3);

    // The damage is done at different layers. "zz" replaces two characters and keeps the length
    // even, while substr(1) makes it odd; the wrong key leaves valid hex that decodes to something
    // else. One friend with the value 5 is enough to refuse the whole document.
    struct Case {
        const char* name;
        int status;
        std::string body;
        int delayMs;
        bool dead;
    } cases[] = {
        {"not JSON", 200, encodeReply("hello"), 0, false},
        {"bad hex", 200, "zz" + encodeReply(good).substr(2), 0, false},
        {"odd hex", 200, encodeReply(good).substr(1), 0, false},
        {"plain JSON, not encoded", 200, good, 0, false},
        {"wrong key", 200, encodeReply(good, "not_the_key"), 0, false},
        {"empty body", 200, "", 0, false},
        {"server error", 500, encodeReply(good), 0, false},
        {"not an object", 200, encodeReply("[1, 2]"), 0, false},
        {"a friend that is no object", 200, encodeReply("{\"bob\": 5}"), 0, false},
        {"slow server", 200, encodeReply(good), 2000, false},
        {"no server", 200, "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply(c.status, c.body, c.delayMs);
        ScoreServerConfig::setBaseUrl(c.dead ? "http://127.0.0.1:" + std::to_string(closedPort()) + "/zelvo/"
                                             : server.url("/zelvo/"));
        notes.clear();
        testsupport::LogCapture log;
        SynLevelScore::m_instance.fetchFriendsScore();
        ASSERT_GE(stepUntil([&] { return log.contains("SCORE SERVER:"); }, 5000), 0);
        stepFrames(3);
        EXPECT_EQ(log.count("SCORE SERVER:"), 1);
        // Needed beside the document check: the 500 and slow replies carry the very document
        // already stored, so accepting one would show only here and in the log.
        EXPECT_TRUE(notes.posted().empty());
        EXPECT_EQ(SynLevelScore::m_instance.getFriendsScore(), before);
    }
}

TEST(ScoreServerConfigTest, SettersWinOverTheEnvironmentWhichWinsOverTheBuild) {
    // Setters and environment variables outlast a single test, so both are emptied first; a value
    // left behind would hide the build's.
    ScoreServerConfig::setBaseUrl("");
    ScoreServerConfig::setPayloadKey("");
    unsetenv("ZELVO_SCORE_SERVER_URL");
    unsetenv("ZELVO_PAYLOAD_KEY");
    EXPECT_EQ(ScoreServerConfig::baseUrl(), ZELVO_SCORE_SERVER_URL);
    EXPECT_EQ(ScoreServerConfig::payloadKey(), ZELVO_PAYLOAD_KEY);
    EXPECT_EQ(ScoreServerConfig::badgeIconUrl(12),
              std::string(ZELVO_SCORE_SERVER_URL) + "badgeIcon?level=12");

    // The values were already read once above, so this also shows that the environment is looked
    // up again on later calls.
    setenv("ZELVO_SCORE_SERVER_URL", "http://scores.example:4000/zelvo", 1);
    setenv("ZELVO_PAYLOAD_KEY", "envkey123", 1);
    EXPECT_EQ(ScoreServerConfig::baseUrl(), "http://scores.example:4000/zelvo/"); // always ends with "/"
    EXPECT_EQ(ScoreServerConfig::endpoint("update?friend=1"),
              "http://scores.example:4000/zelvo/update?friend=1");
    EXPECT_EQ(ScoreServerConfig::payloadKey(), "envkey123");

    // The environment variables are still set here, which is what shows that the setters win.
    ScoreServerConfig::setBaseUrl("http://127.0.0.1:9/z/");
    ScoreServerConfig::setPayloadKey("setkey456");
    EXPECT_EQ(ScoreServerConfig::badgeIconUrl(7), "http://127.0.0.1:9/z/badgeIcon?level=7");
    EXPECT_EQ(ScoreServerConfig::payloadKey(), "setkey456");

    // Keeps these addresses and keys from reaching later tests in the same process.
    ScoreServerConfig::setBaseUrl("");
    ScoreServerConfig::setPayloadKey("");
    unsetenv("ZELVO_SCORE_SERVER_URL");
    unsetenv("ZELVO_PAYLOAD_KEY");
}
