// The tutorial table: which lines become entries, the "\n" and "*" replacements, repeated
// and unknown keys, short lines.
#include "data/GuideInfoLoader.h"

#include "TempAssets.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using datatest::TempAssets;

namespace {

// Feeds small encrypted tables to the shared GuideInfoLoader and checks the entries and the log
// messages that result. Each loadTable call writes the file and then runs init on the single
// instance, so the returned reference shows the newest table and no earlier one. The log capture
// lives as long as the fixture, so message counts cover the whole test, including loading.
class GuideInfoLoaderTest : public ::testing::Test {
protected:
    GuideInfoLoader& loadTable(const std::string& text) {
        m_assets.writeEncrypted("decode/guideInfo.ab", text);
        GuideInfoLoader::m_instance.init();
        return GuideInfoLoader::m_instance;
    }
    TempAssets m_assets;
    testsupport::LogCapture m_log;
};

// The comma separates fields, so descriptions write "*" for it, and a backslash followed by n
// stands for a line feed. The fourth case has two backslashes before the n: only the second
// belongs to the pair, and the first stays.
TEST_F(GuideInfoLoaderTest, DescriptionsTurnBackslashNAndStarIntoLineFeedAndComma) {
    struct Case {
        const char* field;
        const char* description;
    } cases[] = {
        {"Swap\\nthese*now", "Swap\nthese,now"},
        {"plain", "plain"},
        {"", ""},
        {"a\\\\nb", "a\\\nb"},
        {"**", ",,"},
        {"\\n", "\n"},
    };
    // The same key is loaded in each round. This works only because init drops the old entries;
    // otherwise the first description would be kept.
    for (const auto& c : cases) {
        auto& loader = loadTable(std::string("1_1,") + c.field + "\n");
        EXPECT_EQ(loader.getGuideDescription("1_1"), c.description) << c.field;
    }
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(GuideInfoLoaderTest, WhichLinesBecomeEntries) {
    // No first line is skipped unconditionally; "#GUIDEINFO" hides the next line; an empty
    // first field skips a line; fields after the description are ignored.
    auto& loader = loadTable("1_1,first\n#GUIDEINFO,x\n2_1,hidden\n,orphan\n\n2_2,kept,extra,fields\n3_1,last");
    // Key 2_1 is missing because it follows the marker line, and the last entry counts although no
    // line feed ends it.
    std::map<std::string, std::string> expected = {{"1_1", "first"}, {"2_2", "kept"}, {"3_1", "last"}};
    EXPECT_EQ(loader.getAllDescriptions(), expected);
    EXPECT_TRUE(m_log.lines().empty());
}

// The first text wins and the second is reported once, so a doubled row shows up in the log
// without changing the tutorial.
TEST_F(GuideInfoLoaderTest, ARepeatedKeyKeepsItsFirstDescription) {
    auto& loader = loadTable("20_2,one\n20_2,two\n");
    EXPECT_EQ(loader.getGuideDescription("20_2"), "one");
    EXPECT_EQ(m_log.count("Assert failed: GuideInfoLoader::init() -- error!"), 1);
}

TEST_F(GuideInfoLoaderTest, AnUnknownKeyReportsAndGivesEmptyText) {
    auto& loader = loadTable("1_1,text\n");
    EXPECT_EQ(loader.getGuideDescription("1_2"), "");
    EXPECT_EQ(m_log.count("Assert failed: GuideInfoLoader::init() -- error!"), 1);
    // A repeated key gives the same assert text, so the function name in the message is what
    // identifies a failed look-up.
    EXPECT_TRUE(m_log.contains("Classes/data/GuideInfoLoader function:getGuideDescription line:"));
}

// Both short lines are counted and reported together. The carriage return stays attached to "1_3"
// and does not count as a description.
TEST_F(GuideInfoLoaderTest, ALineWithoutDescriptionIsSkippedWithOneLogLine) {
    auto& loader = loadTable("1_1\n1_2,two\n1_3\r\n");
    EXPECT_FALSE(loader.hasGuide("1_1"));
    EXPECT_EQ(loader.getGuideDescription("1_2"), "two");
    EXPECT_EQ(m_log.count("GUIDEINFO:"), 1);
    EXPECT_TRUE(m_log.contains("2 lines of \"levels/guideInfo.csv\" have no description"));
}

// The second init finds no file and must still clear the entry loaded before it.
TEST_F(GuideInfoLoaderTest, AMissingTableLeavesNoEntries) {
    loadTable("1_1,text\n");
    std::filesystem::remove(m_assets.path("decode/guideInfo.ab"));
    GuideInfoLoader::m_instance.init();
    EXPECT_TRUE(GuideInfoLoader::m_instance.getAllDescriptions().empty());
}

// Numbers are joined without padding, so keys in the table have to be written as 1_10 and not
// 01_10.
TEST(GuideInfoKey, FormatsLevelAndStep) {
    EXPECT_EQ(GuideInfoLoader::guideKey(20, 2), "20_2");
    EXPECT_EQ(GuideInfoLoader::guideKey(1, 10), "1_10");
}

} // namespace
