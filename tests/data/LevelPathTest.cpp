// The level path file: little-endian records, empty and damaged files, repeated levels
// and the height of a level on the world map.
#include "data/CGameLevelPathObj.h"

#include "TempAssets.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using datatest::TempAssets;

namespace {

// Builds level path files byte by byte and loads them through the shared CGameLevelPathObj. A file
// is a 4-byte header value, a 4-byte record count and then 16 bytes for each record, all
// little-endian. The fixture writes the bytes, calls init and returns its verdict. The path object
// is a single instance that keeps its levels between tests, so a load has to replace or clear what
// was there.
struct Record {
    uint32_t level, page, x, y;
};

// Writes the lowest byte first by shifting, so the result does not depend on the byte order of the
// machine: 0x01020304 becomes 04 03 02 01.
void putLE32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The count is passed apart from the records so that a test can make the two disagree.
std::string pathFile(uint32_t header, uint32_t count, const std::vector<Record>& records) {
    std::string bytes;
    putLE32(bytes, header);
    putLE32(bytes, count);
    for (const auto& r : records) {
        putLE32(bytes, r.level);
        putLE32(bytes, r.page);
        putLE32(bytes, r.x);
        putLE32(bytes, r.y);
    }
    return bytes;
}

class LevelPathTest : public ::testing::Test {
protected:
    bool load(const std::string& bytes) {
        m_assets.writePlain("levels/gamelevel.path", bytes);
        return m_path.init();
    }
    TempAssets m_assets;
    testsupport::LogCapture m_log;
    // A reference to the shared instance, not a copy, so these checks see the same state as the
    // rest of the program would.
    CGameLevelPathObj& m_path = CGameLevelPathObj::m_instance;
};

TEST_F(LevelPathTest, ReadsLittleEndianRecordsInLevelOrder) {
    // The records are out of order to show that the map sorts them. Level 70000 and x 0x10000 need
    // more than 16 bits, so reading only half a field would fail.
    ASSERT_TRUE(load(pathFile(0x01020304, 3, {{2, 1, 300, 700}, {1, 1, 100, 200}, {70000, 9, 0x10000, 5}})));
    EXPECT_TRUE(m_path.isLoaded());
    EXPECT_EQ(m_path.getHeader(), 0x01020304u);
    std::vector<int> levels;
    for (const auto& e : m_path.getLevelInfos()) levels.push_back(e.first);
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 70000}));
    const GAMELEVELINFO* one = m_path.getLevelInfo(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->level, 1);
    EXPECT_EQ(one->page, 1);
    EXPECT_EQ(one->x, 100.0f);
    EXPECT_EQ(one->y, 200.0f);
    EXPECT_EQ(m_path.getLevelInfo(70000)->x, 65536.0f);
    EXPECT_EQ(m_path.getLevelInfo(3), nullptr);
    EXPECT_TRUE(m_log.lines().empty());
}

// A count of 0 is a valid file: loading succeeds and isLoaded is true, which separates it from a
// refused file that also leaves the map empty.
TEST_F(LevelPathTest, NoRecordsLoadsAnEmptyMap) {
    ASSERT_TRUE(load(pathFile(7, 0, {})));
    EXPECT_TRUE(m_path.isLoaded());
    EXPECT_TRUE(m_path.getLevelInfos().empty());
}

TEST_F(LevelPathTest, ARepeatedLevelKeepsItsFirstRecord) {
    ASSERT_TRUE(load(pathFile(0, 2, {{5, 1, 10, 20}, {5, 2, 30, 40}})));
    EXPECT_EQ(m_path.getLevelInfos().size(), 1u);
    EXPECT_EQ(m_path.getLevelInfo(5)->page, 1);
}

// Only the count decides how many records are read: here it says 1, so the complete second record
// and the three letters behind it are left alone.
TEST_F(LevelPathTest, BytesAfterTheLastRecordAreIgnored) {
    ASSERT_TRUE(load(pathFile(0, 1, {{1, 1, 10, 20}, {2, 1, 30, 40}}) + "xyz"));
    EXPECT_EQ(m_path.getLevelInfos().size(), 1u);
}

// A partial file is not loaded up to the break; the good records in front are dropped too. The
// second case keeps 8 + 16 + 15 = 39 of 40 bytes, so a single missing byte is enough. The third
// claims 4294967295 records over a body of 16 bytes, and the fourth ends inside the count itself.
TEST_F(LevelPathTest, AFileShorterThanItsRecordsSayIsRefusedWhole) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one record missing", pathFile(0, 3, {{1, 1, 10, 20}, {2, 1, 30, 40}})},
        {"last record cut short", pathFile(0, 2, {{1, 1, 10, 20}, {2, 1, 30, 40}}).substr(0, 8 + 16 + 15)},
        {"count far beyond the body", pathFile(0, 0xFFFFFFFFu, {{1, 1, 10, 20}})},
        {"header cut short", pathFile(0, 0, {}).substr(0, 7)},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        // Level 9 is loaded first so that the empty map afterwards proves the failed load cleared
        // it.
        ASSERT_TRUE(load(pathFile(0, 1, {{9, 1, 1, 1}})));  // something loaded before
        // Forgets messages from the good load, so the count of one belongs to the refused file.
        m_log.clear();
        EXPECT_FALSE(load(c.bytes)) << c.what;
        EXPECT_FALSE(m_path.isLoaded()) << c.what;
        EXPECT_TRUE(m_path.getLevelInfos().empty()) << c.what;
        EXPECT_EQ(m_log.lines().size(), 1u) << c.what;
    }
}

TEST_F(LevelPathTest, AMissingFileFailsWithTheReadMessage) {
    ASSERT_TRUE(load(pathFile(0, 1, {{9, 1, 1, 1}})));
    std::filesystem::remove(m_assets.path("levels/gamelevel.path"));
    m_log.clear();
    EXPECT_FALSE(m_path.init());
    EXPECT_FALSE(m_path.isLoaded());
    EXPECT_TRUE(m_path.getLevelInfos().empty());
    // The size is asserted before the first message is read, because indexing an empty list is
    // undefined.
    ASSERT_EQ(m_log.lines().size(), 1u);
    EXPECT_NE(m_log.lines()[0].find("read file failed. levels/gamelevel.path"), std::string::npos);
}

// Pages are 960 high and y runs down from the top of its page, so the height is page * 960 - y:
// page 2 with y 100 gives 1920 - 100 = 1820. Only page and y are set because the result depends on
// nothing else.
TEST(LevelPathHeight, PagesStackUpwardFromTheBottomOfTheMap) {
    struct Case {
        int page;
        float y, height;
    } cases[] = {{1, 100, 860}, {2, 100, 1820}, {1, 200, 760}, {2, 200, 1720}, {1, 960, 0}, {3, 0, 2880}};
    for (const auto& c : cases) {
        GAMELEVELINFO info;
        info.page = c.page;
        info.y = c.y;
        EXPECT_EQ(CGameLevelPathObj::mapHeightOf(info), c.height) << c.page << "/" << c.y;
    }
}

} // namespace
