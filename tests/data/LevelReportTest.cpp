// The committed report of the automatic player (docs/autoplay/levels.json, written by
// `zelvo autoplay 1-100 --json`): every shipped level was played, none failed to load, and
// every level was won within its own moves at least once.
#include <json/json.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace {

TEST(LevelReportTest, EveryShippedLevelWasWonWithinItsMoves) {
    const std::string path = std::string(ZELVO_TEST_FIXTURES) + "/../../docs/autoplay/levels.json";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    Json::Value report;
    Json::CharReaderBuilder builder;
    std::string errors;
    ASSERT_TRUE(Json::parseFromStream(builder, in, &report, &errors)) << errors;
    EXPECT_TRUE(report["errors"].empty()) << report["errors"].toStyledString();
    const int plays = report["playsPerLevel"].asInt();
    EXPECT_GE(plays, 100);
    std::map<int, const Json::Value*> levels;
    for (const Json::Value& entry : report["levels"])
        levels[entry["level"].asInt()] = &entry;
    for (int level = 1; level <= 100; ++level) {
        SCOPED_TRACE(level);
        auto found = levels.find(level);
        ASSERT_NE(found, levels.end());
        const Json::Value& entry = *found->second;
        EXPECT_EQ(entry["plays"].asInt(), plays);
        EXPECT_GT(entry["wins"].asInt(), 0);
        EXPECT_GT(entry["winRate"].asDouble(), 0.0);
        int stars = 0;
        for (const Json::Value& n : entry["stars"])
            stars += n.asInt();
        EXPECT_EQ(stars, plays) << "every play ends with 0 to 3 stars";
    }
}

} // namespace
