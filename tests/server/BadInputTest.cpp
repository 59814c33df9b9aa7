// Every kind of bad request gets a 4xx and one log line, changes nothing stored, and leaves
// the server answering; on both backends.
#include "ServerTestSupport.h"

using namespace servertest;

namespace {

// One row of the table. The name goes into the failure trace, so a failing row can be told from
// its neighbours. A row that uses GET leaves body and contentType unread.
struct BadRequest {
    const char* name;
    const char* method;
    std::string target;
    std::string body;
    // 413 is expected only for the oversized body and 404 only for paths that the server doesn't
    // know. Every other row expects 400, including a known path with a bad query.
    int status;
    // Comes last and has a default, so rows can leave it out. The multipart row is the one that
    // sets it, since there the kind of body is itself the thing refused.
    std::string contentType = "application/x-www-form-urlencoded";
};

// Some rows spell this id out as raw text or as the number 9000. Change them together with it, or
// those rows no longer aim at the seeded player.
const char kSeedId[] = "9000";

// An upload of the seeded player with every value higher than stored, then broken by edit:
// storing any part of it would show in the seeded scores.
std::string brokenUpload(const std::function<void(Json::Value&)>& edit) {
    // Three scores mean levels 1 to 3. An edit of L003_score therefore spoils a member that was
    // valid, while adding L004_score names a level above the document's own max.
    Json::Value document = uploadDocument(kSeedId, {9999, 9999, 9999});
    edit(document);
    return encodeBody(styled(document));
}

// The same idea for the friends endpoint: a valid list with one id, spoiled by the edit. Anything
// appended comes after that good id, so a bad entry has to be found past the first position.
std::string friendsBody(const std::function<void(Json::Value&)>& edit) {
    Json::Value document = friendsDocument({kSeedId});
    edit(document);
    return encodeBody(styled(document));
}

std::vector<BadRequest> badRequests() {
    const std::string update = "/zelvo/update", friends = "/zelvo/update?friend=1";
    // Plain JSON, not yet encrypted. Each row wraps it in its own way, so a row can spoil one
    // outer layer (form field, hex, key) around a document that would otherwise be accepted.
    const std::string good = styled(uploadDocument(kSeedId, {9999, 9999, 9999}));
    // Rows go from the outer layers inward: form, hex, key, JSON, then members. Two documents are
    // raw text because a Json::Value can't express them: it holds one value per member name and no
    // integer beyond 64 bits. The absurd max 1000001 and score 2000000000 both fit a 32-bit int,
    // so a range check must refuse them, not an overflow. The 300 KB body is an even count of
    // valid hex digits, which leaves its size as the reason for 413.
    std::vector<BadRequest> cases = {
        {"no body", "POST", update, "", 400},
        {"no data= prefix", "POST", update, zelvo::rc4EncodeHex(ZELVO_PAYLOAD_KEY, good), 400},
        {"other form field", "POST", update, "date=" + zelvo::rc4EncodeHex(ZELVO_PAYLOAD_KEY, good), 400},
        {"empty data", "POST", update, "data=", 400},
        {"odd number of hex digits", "POST", update, encodeBody(good) + "a", 400},
        {"non-hex digit", "POST", update, "data=zz" + zelvo::rc4EncodeHex(ZELVO_PAYLOAD_KEY, good), 400},
        {"hex with a second field", "POST", update, encodeBody(good) + "&friend=1", 400},
        {"wrong key", "POST", update, encodeBody(good, "not_the_key"), 400},
        {"JSON cut short", "POST", update, encodeBody(good.substr(0, good.size() / 2)), 400},
        {"JSON with trailing text", "POST", update, encodeBody(good + " x"), 400},
        {"JSON array", "POST", update, encodeBody("[1, 2]"), 400},
        {"duplicate member", "POST", update,
         encodeBody("{\"fbid\": \"9000\", \"fbid\": \"9001\", \"scores\": {\"max\": 1, \"L001_score\": 9999}}"), 400},
        {"deep nesting", "POST", update, encodeBody(std::string(500, '[') + std::string(500, ']')), 400},
        {"fbid missing", "POST", update, brokenUpload([](Json::Value& d) { d.removeMember("fbid"); }), 400},
        {"fbid a number", "POST", update, brokenUpload([](Json::Value& d) { d["fbid"] = 9000; }), 400},
        {"fbid empty", "POST", update, brokenUpload([](Json::Value& d) { d["fbid"] = ""; }), 400},
        {"fbid with a space", "POST", update, brokenUpload([](Json::Value& d) { d["fbid"] = "90 00"; }), 400},
        {"fbid too long", "POST", update, brokenUpload([](Json::Value& d) { d["fbid"] = std::string(129, '9'); }), 400},
        {"scores missing", "POST", update, brokenUpload([](Json::Value& d) { d.removeMember("scores"); }), 400},
        {"scores an array", "POST", update, brokenUpload([](Json::Value& d) { d["scores"] = Json::arrayValue; }), 400},
        {"max missing", "POST", update, brokenUpload([](Json::Value& d) { d["scores"].removeMember("max"); }), 400},
        {"max a text", "POST", update, brokenUpload([](Json::Value& d) { d["scores"]["max"] = "3"; }), 400},
        {"max negative", "POST", update, brokenUpload([](Json::Value& d) { d["scores"]["max"] = -1; }), 400},
        {"max absurd", "POST", update, brokenUpload([](Json::Value& d) { d["scores"]["max"] = 1000001; }), 400},
        {"score a fraction", "POST", update, brokenUpload([](Json::Value& d) { d["scores"]["L003_score"] = 5.5; }), 400},
        {"score a whole real", "POST", update, brokenUpload([](Json::Value& d) { d["scores"]["L003_score"] = 5.0; }), 400},
        {"score a boolean", "POST", update, brokenUpload([](Json::Value& d) { d["scores"]["L003_score"] = true; }), 400},
        {"score a text", "POST", update, brokenUpload([](Json::Value& d) { d["scores"]["L003_score"] = "100"; }), 400},
        {"score null", "POST", update, brokenUpload([](Json::Value& d) { d["scores"]["L003_score"] = Json::Value(); }), 400},
        {"score negative", "POST", update, brokenUpload([](Json::Value& d) { d["scores"]["L003_score"] = -5; }), 400},
        {"score absurd", "POST", update,
         brokenUpload([](Json::Value& d) { d["scores"]["L003_score"] = Json::Int64(2000000000); }), 400},
        {"score beyond 64 bits", "POST", update,
         encodeBody("{\"fbid\": \"9000\", \"scores\": {\"max\": 1, \"L001_score\": 99999999999999999999999}}"), 400},
        {"level above max", "POST", update, brokenUpload([](Json::Value& d) { d["scores"]["L004_score"] = 1; }), 400},
        {"level key with two digits", "POST", update, brokenUpload([](Json::Value& d) { d["scores"]["L01_score"] = 1; }), 400},
        {"level key with a spare zero", "POST", update,
         brokenUpload([](Json::Value& d) { d["scores"]["L0001_score"] = 1; }), 400},
        {"level zero", "POST", update, brokenUpload([](Json::Value& d) { d["scores"]["L000_score"] = 1; }), 400},
        {"unknown member in scores", "POST", update, brokenUpload([](Json::Value& d) { d["scores"]["gems"] = 1; }), 400},
        {"friends missing", "POST", friends, friendsBody([](Json::Value& d) { d.removeMember("friends"); }), 400},
        {"friends an object", "POST", friends, friendsBody([](Json::Value& d) { d["friends"] = Json::objectValue; }), 400},
        {"friend a number", "POST", friends, friendsBody([](Json::Value& d) { d["friends"].append(12); }), 400},
        {"friend id empty", "POST", friends, friendsBody([](Json::Value& d) { d["friends"].append(""); }), 400},
        {"too many friends", "POST", friends,
         friendsBody([](Json::Value& d) {
             // With the seeded id already in the list this makes 501 entries. They are all
             // different, so dropping repeats can't bring the list back under the limit.
             for (int i = 0; i < 500; ++i)
                 d["friends"].append(std::to_string(i));
         }),
         400},
        {"friends with a wrong key", "POST", friends, encodeBody(styled(friendsDocument({kSeedId})), "not_the_key"), 400},
        {"friends body not hex", "POST", friends, "data=0g", 400},
        {"unknown query", "POST", "/zelvo/update?friend=2", encodeBody(good), 400},
        {"other query", "POST", "/zelvo/update?admin=1", encodeBody(good), 400},
        {"body over the limit", "POST", update, "data=" + std::string(300 * 1024, 'a'), 413},
        {"multipart body", "POST", update,
         "--b\r\nContent-Disposition: form-data; name=\"data\"\r\n\r\n" + zelvo::rc4EncodeHex(ZELVO_PAYLOAD_KEY, good) +
             "\r\n--b--\r\n",
         400, "multipart/form-data; boundary=b"},
        {"unknown endpoint", "GET", "/zelvo/scores.html", "", 404},
        {"line break in the path", "GET", "/zelvo/x%0Ascore-server:%20forged%0D", "", 404},
        {"outside the base path", "POST", "/update", encodeBody(good), 404},
        {"badge without level", "GET", "/zelvo/badgeIcon", "", 400},
        {"badge level zero", "GET", "/zelvo/badgeIcon?level=0", "", 400},
        {"badge level negative", "GET", "/zelvo/badgeIcon?level=-3", "", 400},
        {"badge level text", "GET", "/zelvo/badgeIcon?level=abc", "", 400},
        {"badge level with tail", "GET", "/zelvo/badgeIcon?level=12abc", "", 400},
        {"badge level absurd", "GET", "/zelvo/badgeIcon?level=99999999999", "", 400},
        {"badge level twice", "GET", "/zelvo/badgeIcon?level=1&level=2", "", 400},
    };
    return cases;
}

// The parameter is the storage backend, so each test below runs once for each backend named at the
// end.
class BadInputTest : public testing::TestWithParam<Backend> {};

TEST_P(BadInputTest, EachIsRefusedLoggedAndHarmless) {
    SKIP_WITHOUT_BACKEND(GetParam());
    // Declared before the server, which is given its setting. Locals are destroyed in reverse
    // order, so the server goes first and the storage after it.
    StorageSpace space(GetParam());
    RunningServer server(space.setting());
    ASSERT_TRUE(server.ok());
    auto client = server.client();
    // The stored state that must survive: 10, 20 and 30 are far below the 9999 in the bad uploads,
    // so a partly stored one can't be mistaken for the seed.
    ASSERT_EQ(200, upload(client, uploadDocument(kSeedId, {10, 20, 30})));

    // Starts after the seed upload and is never emptied, so counts are running totals: after the
    // third row exactly three refusals are expected.
    ServerLogCapture log;
    int expectedLines = 0;
    // All rows share one server and one client. Damage done by one request can therefore also show
    // in the rows after it.
    for (const BadRequest& bad : badRequests()) {
        SCOPED_TRACE(bad.name);
        // The method is turned into a std::string because == on two const char pointers would
        // compare addresses, not text.
        httplib::Result res = std::string(bad.method) == "GET"
                                  ? client.Get(bad.target.c_str())
                                  : client.Post(bad.target.c_str(), bad.body, bad.contentType.c_str());
        // Fatal, because res has no status to read without a reply. The checks on status and log
        // are not fatal, so one wrong row doesn't hide the results of the rest.
        ASSERT_TRUE(res) << "no reply";
        EXPECT_EQ(bad.status, res->status);
        ++expectedLines;
        // The logger runs after the reply is written: wait (briefly) for its line.
        for (int i = 0; i < 200 && log.count("refused") < expectedLines; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Equality, not "at least": a missing line fails once the wait of up to a second (200
        // times 5 ms) is over, and a second line for the same request puts the total out.
        EXPECT_EQ(expectedLines, log.count("refused"));
        std::vector<std::string> lines = log.lines();
        // back() on an empty vector is undefined, so the check on the newest line is left out when
        // there is none. The count above has already failed in that case.
        if (!lines.empty()) {
            EXPECT_NE(std::string::npos, lines.back().find(std::to_string(bad.status))) << lines.back();
            // Matters most for the row with %0A and %0D in its path: written to the log in decoded
            // form, that path would break the line and let the rest pass for an entry of its own.
            EXPECT_EQ(std::string::npos, lines.back().find_first_of("\r\n")) << "one line per refusal";
        }

        // Still answering, and nothing of the refused request stored.
        auto alive = client.Get("/zelvo/android.html");
        // A plain page fetched after every row, so a server that stopped answering is pinned to
        // the request that did it.
        ASSERT_TRUE(alive);
        EXPECT_EQ(200, alive->status);
    }
    // Checking once after all rows is enough, as no later row is meant to succeed and overwrite a
    // leak. 9001 is the second fbid in the duplicate member row: had the parser taken the last
    // value, that player would now exist.
    Json::Value reply = fetchFriends(client, {kSeedId, "9001"});
    ASSERT_TRUE(reply.isObject());
    // Must stand before the lookups below: operator[] on a non-const Json::Value adds a missing
    // member, which would change the size.
    EXPECT_EQ(1u, reply.size());
    EXPECT_EQ(3, reply[kSeedId]["max"].asInt());
    EXPECT_EQ(10, reply[kSeedId]["L001_score"].asInt());
    EXPECT_EQ(20, reply[kSeedId]["L002_score"].asInt());
    EXPECT_EQ(30, reply[kSeedId]["L003_score"].asInt());
}

// Shows that the limits come from the settings, mostly by sending one request exactly at a limit
// and one just past it.
TEST_P(BadInputTest, LimitsAreSettings) {
    SKIP_WITHOUT_BACKEND(GetParam());
    StorageSpace space(GetParam());
    ServerSettings settings;
    // Bounds uploads and badges alike: five scores and badge level 5 pass, six scores and badge
    // level 6 get 400.
    settings.maxLevel = 5;
    settings.maxScore = 1000;
    settings.maxFriends = 2;
    // The big body below is 5 + 5000 = 5005 bytes. Its zeros are valid hex of even length, so only
    // this limit explains the 413.
    settings.maxBodyBytes = 4096;
    // Differs from ZELVO_PAYLOAD_KEY on purpose: the same kind of upload passes with this key and
    // gets 400 with the built-in one.
    settings.payloadKey = "other_key";
    RunningServer server(space.setting(), settings);
    ASSERT_TRUE(server.ok());
    auto client = server.client();
    ServerLogCapture log;

    // Returns -1 when there is no reply. That matches no expected status, so a lost connection
    // shows as a plain mismatch instead of a null access.
    auto post = [&](const std::string& target, const Json::Value& document, const std::string& key) {
        auto res = client.Post(target.c_str(), encodeBody(styled(document), key), "application/x-www-form-urlencoded");
        return res ? res->status : -1;
    };
    // At both limits at once: five levels, and a top score of 1000. The next two requests go past
    // one limit each, first the score with 1001, then the level with six entries.
    EXPECT_EQ(200, post("/zelvo/update", uploadDocument("a", {1000, 1, 1, 1, 1}), "other_key"));
    EXPECT_EQ(400, post("/zelvo/update", uploadDocument("a", {1001}), "other_key"));
    EXPECT_EQ(400, post("/zelvo/update", uploadDocument("a", {1, 1, 1, 1, 1, 1}), "other_key"));
    EXPECT_EQ(400, post("/zelvo/update", uploadDocument("a", {1}), ZELVO_PAYLOAD_KEY));
    // Nobody has uploaded as "b". An unknown friend is no error, and only the length of the list
    // counts here.
    EXPECT_EQ(200, post("/zelvo/update?friend=1", friendsDocument({"a", "b"}), "other_key"));
    EXPECT_EQ(400, post("/zelvo/update?friend=1", friendsDocument({"a", "b", "c"}), "other_key"));
    auto big = client.Post("/zelvo/update", "data=" + std::string(5000, '0'), "application/x-www-form-urlencoded");
    ASSERT_TRUE(big);
    EXPECT_EQ(413, big->status);
    EXPECT_EQ(400, client.Get("/zelvo/badgeIcon?level=6")->status);
    EXPECT_EQ(200, client.Get("/zelvo/badgeIcon?level=5")->status);
}

INSTANTIATE_TEST_SUITE_P(Backends, BadInputTest, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

} // namespace
