// The level parameter table: which lines become records, how fields are read, repeated
// levels, short rows, look-ups and star thresholds.
#include "data/ParamInfoLoader.h"

#include "TempAssets.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using datatest::TempAssets;

namespace {

// Loads small encrypted parameter tables into the shared ParamInfoLoader and checks records,
// look-ups, star counts and log messages. Tests put a title line first, since the loader drops the
// first line whatever it holds, and then add rows built by row(). Each loadTable call runs init on
// the single instance, which replaces the records of the table before it. Messages from loading
// and from look-ups land in the same capture, so the order of calls matters where they are
// counted.
const char* const kTitle = "Zelvo level parameters\n";
// The marker line makes the loader skip the line after it, which is how the column captions are
// kept from being read as a level.
const char* const kCaptions =
    "#PARAMINFO,,,,,,,,,,,,,,,,,,\n"
    "level,move,guide,element0,element1,element2,element3,element4,element5,bubble,shell,zerg,ice,ice2,"
    "chancebomb,star1,star2,star3,star4\n";

// A nineteen-field row for level with the given moves and thresholds.
std::string row(int level, int moves, int s1 = 100, int s2 = 200, int s3 = 300) {
    // The fixed part has to keep the total at nineteen fields, or the loader would skip the row as
    // too short. The 10 falls in the element1 column, and the last field, 400, is the star4
    // column.
    return std::to_string(level) + "," + std::to_string(moves) + ",0,0,10,0,0,0,0,0,0,0,0,0,0.1," +
           std::to_string(s1) + "," + std::to_string(s2) + "," + std::to_string(s3) + ",400\n";
}

class ParamInfoLoaderTest : public ::testing::Test {
protected:
    // Returns the shared instance, so a reference from an earlier call shows the new table after
    // the next one.
    ParamInfoLoader& loadTable(const std::string& text) {
        m_assets.writeEncrypted("decode/paramInfo.ab", text);
        ParamInfoLoader::m_instance.init();
        return ParamInfoLoader::m_instance;
    }
    TempAssets m_assets;
    testsupport::LogCapture m_log;
};

TEST_F(ParamInfoLoaderTest, ReadsEveryColumnOfARecord) {
    auto& loader = loadTable(std::string(kTitle) + kCaptions +
                             "7,25,3,1,2,3,4,5,6,7,8,9,10,11,0.0005,1000,2000,3000,500\n");
    const ParamInfo_Config& c = loader.getParamInfoConfig(7);
    EXPECT_EQ(c.level, 7);
    EXPECT_EQ(c.moves, 25);
    EXPECT_EQ(c.guideMoves, 3);
    EXPECT_EQ(loader.getGuideMoves(7), 3);
    // The eleven target columns hold 1 to 11 in order, so a shifted or swapped column fails under
    // the name of its target.
    for (int i = 0; i < TARGET_TYPE_COUNT; ++i) EXPECT_EQ(c.targets[i], i + 1) << TARGET_TYPES[i];
    EXPECT_FLOAT_EQ(c.bombChance, 0.0005f);
    EXPECT_EQ(c.oneStarScore, 1000);
    EXPECT_EQ(c.twoStarScore, 2000);
    EXPECT_EQ(c.threeStarScore, 3000);
    // The fourth score is smaller than the other three here, which shows that it is stored as
    // written and not sorted or checked against them.
    EXPECT_EQ(c.fourthScore, 500);
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(ParamInfoLoaderTest, NumbersFollowTheCReadingRules) {
    // Leading blanks, trailing text, no digits at all, and a carriage return at line end.
    auto& loader = loadTable(std::string(kTitle) + " 9,12abc,x,,,,,,,,,,,,0.25zz,-5,+6, 7 ,8\r\n");
    // Finding the record under 9 already shows that the leading blank was skipped. Reading stops
    // at the first character that does not fit, so 12abc is 12, and x or an empty field is 0.
    const ParamInfo_Config& c = loader.getParamInfoConfig(9);
    EXPECT_EQ(c.moves, 12);
    EXPECT_EQ(c.guideMoves, 0);
    EXPECT_EQ(c.targets[0], 0);
    EXPECT_FLOAT_EQ(c.bombChance, 0.25f);
    EXPECT_EQ(c.oneStarScore, -5);
    EXPECT_EQ(c.twoStarScore, 6);
    EXPECT_EQ(c.threeStarScore, 7);
    EXPECT_EQ(c.fourthScore, 8);
}

// Level 1 is lost as the first line and level 3 as the line behind the marker, which leaves 2 and
// 4.
TEST_F(ParamInfoLoaderTest, WhichLinesBecomeRecords) {
    // The first line is skipped even when it is a data row; "#PARAMINFO" hides the next
    // line even when that is a data row; an empty first field skips the line.
    auto& loader = loadTable(row(1, 11) + row(2, 12) + "#PARAMINFO\n" + row(3, 13) + ",4,5,6\n" + "\n" + row(4, 14));
    std::vector<int> levels;
    for (const auto& entry : loader.getAllConfigs()) levels.push_back(entry.first);
    EXPECT_EQ(levels, (std::vector<int>{2, 4}));
    EXPECT_EQ(loader.getParamInfoConfig(4).moves, 14);
    // The line ",4,5,6" is also too short, yet nothing is reported: the empty first field makes it
    // a skipped line before its length could count against it.
    EXPECT_TRUE(m_log.lines().empty());
}

// Level 12 keeps 30 moves, and the row after the repeated one is still read, so a double does not
// end loading.
TEST_F(ParamInfoLoaderTest, ARepeatedLevelKeepsItsFirstRowWithOneMessage) {
    auto& loader = loadTable(std::string(kTitle) + row(12, 30) + row(12, 40) + row(13, 50));
    EXPECT_EQ(loader.getParamInfoConfig(12).moves, 30);
    EXPECT_EQ(loader.getParamInfoConfig(13).moves, 50);
    EXPECT_EQ(m_log.count("Assert failed: ParamInfoLoader::init() -- error!"), 1);
    EXPECT_EQ(m_log.count("Classes/data/ParamInfoLoader function:init line:"), 1);
}

// Rows with 3, 1 and 18 fields are left out, while the good row between them is kept. One message
// gives the total and the place of the first, counted from 1 with the title included.
TEST_F(ParamInfoLoaderTest, ShortRowsAreSkippedWithOneLogLine) {
    auto& loader = loadTable(std::string(kTitle) + "5,20,0\n" + row(6, 21) + "7\n" + "8,1,2,3,4,5,6,7,8,9,10,11,12,13,0.1,1,2,3\n");
    EXPECT_FALSE(loader.hasLevel(5));
    EXPECT_TRUE(loader.hasLevel(6));
    EXPECT_FALSE(loader.hasLevel(7));
    EXPECT_FALSE(loader.hasLevel(8));  // eighteen fields
    EXPECT_EQ(m_log.count("PARAMINFO:"), 1);
    EXPECT_TRUE(m_log.contains("3 rows of \"levels/paramInfo.csv\" have fewer than 19 fields"));
    EXPECT_TRUE(m_log.contains("first at line 2"));
}

// A threshold is reached when the score equals it: 199 gives one star and 200 gives two. The 400
// in the fourth column adds nothing, since even 1000000 stays at three stars.
TEST_F(ParamInfoLoaderTest, StarThresholds) {
    auto& loader = loadTable(std::string(kTitle) + row(3, 20, 100, 200, 300));
    struct Case {
        int score, stars;
    } cases[] = {{-1, 0}, {0, 0}, {99, 0}, {100, 1}, {199, 1}, {200, 2}, {299, 2}, {300, 3}, {1000000, 3}};
    for (const auto& c : cases) EXPECT_EQ(loader.getStarsByLevelScore(3, c.score), c.stars) << c.score;
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(ParamInfoLoaderTest, ThresholdsAreComparedInColumnOrder) {
    // Unsorted thresholds are taken as they stand: below column 15 is no star at all.
    auto& loader = loadTable(std::string(kTitle) + row(3, 20, 300, 200, 100));
    // The first threshold, 300, is tested first, so 250 ends at no star although it is above the
    // other two. A score of 300 passes all three.
    EXPECT_EQ(loader.getStarsByLevelScore(3, 250), 0);
    EXPECT_EQ(loader.getStarsByLevelScore(3, 300), 3);
}

TEST_F(ParamInfoLoaderTest, ALevelWithoutARowReportsAndReadsAsZeros) {
    auto& loader = loadTable(std::string(kTitle) + row(1, 20));
    // The reference is usable even though the level is unknown; it reads as a record of zeros.
    const ParamInfo_Config& c = loader.getParamInfoConfig(99);
    EXPECT_EQ(c.level, 0);
    EXPECT_EQ(c.moves, 0);
    EXPECT_EQ(c.threeStarScore, 0);
    // The count is taken before the star and guide look-ups below, which may report the same level
    // again. Stars need care here: compared with thresholds of zero, a score of 0 would reach all
    // three.
    EXPECT_EQ(m_log.count("Assert failed: ParamInfoLoader::getParamInfoConfig() -- error!"), 1);
    // A level nobody has balanced has no stars to show, whatever the score.
    EXPECT_EQ(loader.getStarsByLevelScore(99, 0), 0);
    EXPECT_EQ(loader.getGuideMoves(99), 0);
}

TEST_F(ParamInfoLoaderTest, AMissingTableLeavesNoRecordsAndInitReplacesEarlierOnes) {
    loadTable(std::string(kTitle) + row(1, 20));
    ASSERT_TRUE(ParamInfoLoader::m_instance.hasLevel(1));
    // With the file gone, the second init has nothing to read, so level 1 can disappear only if
    // the old records are cleared.
    std::filesystem::remove(m_assets.path("decode/paramInfo.ab"));
    ParamInfoLoader::m_instance.init();
    EXPECT_TRUE(ParamInfoLoader::m_instance.getAllConfigs().empty());
    // Drops what loading logged, so the message found next comes from the look-up itself.
    m_log.clear();
    ParamInfoLoader::m_instance.getParamInfoConfig(1);
    EXPECT_TRUE(m_log.contains("ParamInfoLoader::getParamInfoConfig() -- error!"));
}

// Plain text goes through the decryption and comes out as noise. The result may still contain line
// breaks and commas, so the test asks only that level 2 is not found and that loading returns.
TEST_F(ParamInfoLoaderTest, AWrongKeyGivesNoUsableRecordsAndNoCrash) {
    std::string text = std::string(kTitle) + row(1, 20) + row(2, 20);
    m_assets.writePlain("decode/paramInfo.ab", text);  // not encrypted: decrypting garbles it
    ParamInfoLoader::m_instance.init();
    EXPECT_FALSE(ParamInfoLoader::m_instance.hasLevel(2));
}

} // namespace
