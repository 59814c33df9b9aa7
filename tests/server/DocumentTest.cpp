// The protocol documents on their own: member names, reading uploads and friends lists,
// writing the friends' score document.
#include "ServerTestSupport.h"

using namespace servertest;

namespace {

// Checks reading and writing against each other. Numbers are padded to three digits and longer
// ones stay as they are, so L1000_score is good but L0001_score is not.
TEST(LevelScoreKey, NamesAndReadsBack) {
    struct Case {
        std::string key;
        int level; // 0: refused
    } cases[] = {
        {"L001_score", 1}, {"L007_score", 7},  {"L120_score", 120}, {"L999_score", 999}, {"L1000_score", 1000},
        {"L000_score", 0}, {"L01_score", 0},   {"L0001_score", 0},  {"L01a_score", 0},   {"l001_score", 0},
        {"L001_fail", 0},  {"L001_score ", 0}, {"L_score", 0},      {"max", 0},          {"L-01_score", 0},
        {"L+01_score", 0}, {"L1234567890_score", 0},
    };
    for (const Case& c : cases) {
        // Starts at a value no row expects, so a parser that reports success without setting the
        // level is caught.
        int level = -1;
        bool ok = parseLevelScoreKey(c.key, level);
        EXPECT_EQ(c.level != 0, ok) << c.key;
        if (c.level) {
            EXPECT_EQ(c.level, level) << c.key;
            // The round trip shows there is one spelling per level. If L0001_score were read as 1,
            // it would be written back as L001_score, and one upload could name a level twice.
            EXPECT_EQ(c.key, levelScoreKey(c.level));
        }
    }
}

TEST(ScoreUploadDocument, ReadsTheGamesStyledText) {
    // Exactly as the game writes it: styled, max 3, level 2 never won (sent as 0).
    const std::string text = "{\n\t\"fbid\" : \"100004\",\n\t\"scores\" : \n\t{\n\t\t\"L001_score\" : 1500,\n"
                             "\t\t\"L002_score\" : 0,\n\t\t\"L003_score\" : 2200,\n\t\t\"max\" : 3\n\t}\n}\n";
    PlayerScores upload;
    std::string error;
    ASSERT_TRUE(parseScoreUpload(text, ProtocolLimits(), upload, error)) << error;
    EXPECT_EQ("100004", upload.fbid);
    EXPECT_EQ(3, upload.maxLevel);
    // The 0 for level 2 stays in the map as an entry of its own; it isn't dropped as missing.
    EXPECT_EQ((std::map<int, int>{{1, 1500}, {2, 0}, {3, 2200}}), upload.scores);
}

TEST(ScoreUploadDocument, LimitsAreInclusive) {
    ProtocolLimits limits;
    limits.maxLevel = 2;
    limits.maxScore = 50;
    PlayerScores upload;
    std::string error;
    // 50 is the highest score and two levels the highest max, so both limits are touched and still
    // accepted.
    EXPECT_TRUE(parseScoreUpload(styled(uploadDocument("x", {50, 0})), limits, upload, error)) << error;
    EXPECT_FALSE(parseScoreUpload(styled(uploadDocument("x", {51, 0})), limits, upload, error));
    EXPECT_FALSE(parseScoreUpload(styled(uploadDocument("x", {1, 1, 1})), limits, upload, error));
    // error holds the message of the last call, the one with three levels against a limit of two.
    EXPECT_NE(std::string::npos, error.find("max")) << error;
}

TEST(FriendsListDocument, KeepsOrderAndDropsRepeats) {
    std::vector<std::string> ids;
    std::string error;
    ASSERT_TRUE(parseFriendsList(styled(friendsDocument({"b", "a", "b", "c"})), ProtocolLimits(), ids, error));
    // The first place of a repeated id counts: b, a, b, c becomes b, a, c.
    EXPECT_EQ((std::vector<std::string>{"b", "a", "c"}), ids);
    ProtocolLimits two;
    two.maxFriends = 2;
    EXPECT_FALSE(parseFriendsList(styled(friendsDocument({"a", "b", "c"})), two, ids, error));
    EXPECT_NE(std::string::npos, error.find("too many")) << error;
}

TEST(FriendsScoreDocument, HasEveryLevelUpToMax) {
    PlayerScores a;
    a.fbid = "a";
    a.maxLevel = 3;
    // Level 2 is left out on purpose; the writer has to fill the gap with 0.
    a.scores = {{1, 10}, {3, 30}};
    PlayerScores b;
    // The quote sits in a member name, so the parse below succeeds only if names are escaped.
    b.fbid = "b\"quote";
    b.maxLevel = 0;
    Json::Value doc;
    std::istringstream in(writeFriendsScores({a, b}));
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &doc, nullptr));
    EXPECT_EQ(3, doc["a"]["max"].asInt());
    EXPECT_EQ(10, doc["a"]["L001_score"].asInt());
    // Needed before the value check: a missing member reads as null, and asInt() turns null into
    // 0. The lookup would also add it, so the size of 4 (max and three levels) wouldn't show the
    // gap either.
    EXPECT_TRUE(doc["a"]["L002_score"].isInt());
    EXPECT_EQ(0, doc["a"]["L002_score"].asInt());
    EXPECT_EQ(30, doc["a"]["L003_score"].asInt());
    EXPECT_EQ(4u, doc["a"].size());
    EXPECT_EQ(1u, doc["b\"quote"].size());
}

TEST(RequestBody, DecodesOnlyStrictHexAfterDataEquals) {
    const std::string plain = "{\"friends\": []}";
    const std::string hex = zelvo::rc4EncodeHex(ZELVO_PAYLOAD_KEY, plain);
    // Upper-case digits must decode to the same text, while the field name is case-sensitive:
    // "Data=" is refused.
    std::string upper = hex;
    for (char& c : upper)
        c = char(std::toupper(c));
    struct Case {
        std::string body;
        bool ok;
    } cases[] = {
        {"data=" + hex, true}, {"data=" + upper, true}, {hex, false},          {"data=", false},
        {"", false},           {"data=" + hex + "0", false}, {"data=" + hex + "\n", false}, {"Data=" + hex, false},
    };
    for (const Case& c : cases) {
        std::string json, error;
        // Only the start of the body goes into the message, as the hex would swamp it. substr(0,
        // 12) is valid for the empty body too.
        EXPECT_EQ(c.ok, decodeRequestBody(c.body, ZELVO_PAYLOAD_KEY, json, error)) << c.body.substr(0, 12);
        if (c.ok)
            EXPECT_EQ(plain, json);
        else
            EXPECT_FALSE(error.empty());
    }
}

} // namespace
