// Reading level maps: the shipped levels with their parameter rows, the draw tables and
// their weights, bomb counts, boss properties, and damaged level files.
#include "BoardTestSupport.h"

#include "MosaroMap.h"
#include "MosaroSprite.h"

#include "base/RefPtr.h"

#include <algorithm>
#include <map>
#include <set>

using boardtest::BoardTest;
using boardtest::fixtureLevel;

namespace {

eng::RefPtr<MosaroMap> load(int level) { return MosaroMap::create(fixtureLevel(level).c_str()); }

struct ShippedLevel {
    int level;
    int rows;
    int columns;
};

class MosaroMapTest : public BoardTest {};

TEST_F(MosaroMapTest, ShippedLevelsTakeSizeFromTheMapAndMovesTargetsStarsFromTheirRow) {
    // The sizes are the maps'; moves, targets and star scores are whatever the level's row
    // of the shipped table says (the balancing changes them), entered under the target
    // names in column order and with the four scores sorted.
    const ShippedLevel levels[] = {
        {1, 7, 7}, {2, 8, 7}, {3, 8, 8}, {4, 8, 8}, {5, 8, 8},
        {6, 8, 8}, {7, 9, 8}, {8, 9, 8}, {9, 9, 8}, {10, 9, 8},
    };
    for (const ShippedLevel& expected : levels) {
        SCOPED_TRACE(expected.level);
        ASSERT_TRUE(ParamInfoLoader::getInstance().hasLevel(expected.level));
        const ParamInfo_Config& row = ParamInfoLoader::getInstance().getParamInfoConfig(expected.level);
        std::map<std::string, int> targets;
        for (int i = 0; i < TARGET_TYPE_COUNT; ++i)
            if (row.targets[i] != 0)
                targets[TARGET_TYPES[i]] = row.targets[i];
        std::vector<int> stars = {row.oneStarScore, row.twoStarScore, row.threeStarScore, row.fourthScore};
        std::sort(stars.begin(), stars.end());
        eng::RefPtr<MosaroMap> map = load(expected.level);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->getRowCount(), expected.rows);
        EXPECT_EQ(map->getColCount(), expected.columns);
        EXPECT_GT(row.moves, 0);
        EXPECT_EQ(map->getMoveCount(), row.moves);
        EXPECT_FALSE(targets.empty());
        EXPECT_EQ(map->targets, targets);
        EXPECT_EQ(map->starScores, stars);
        EXPECT_FALSE(map->isBoss);
        EXPECT_GT(map->chances.total, 0);
    }
    EXPECT_FALSE(m_log.contains("Assert failed")) << m_log.lines().front();
}

TEST_F(MosaroMapTest, ChanceItemsBecomeRangesInTypeOrder) {
    eng::RefPtr<MosaroMap> even = load(901);
    ASSERT_TRUE(even);
    using Ranges = std::map<std::string, std::pair<int, int>>;
    EXPECT_EQ(even->chances.ranges, (Ranges{{"element1", {0, 1}}, {"element2", {1, 2}}}));
    EXPECT_EQ(even->chances.total, 2);

    // An item without a name is skipped; a repeated name keeps its first range while the
    // total still grows.
    eng::RefPtr<MosaroMap> odd = load(914);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->chances.ranges, (Ranges{{"element1", {0, 2}}, {"element2", {2, 5}}}));
    EXPECT_EQ(odd->chances.total, 9);
}

TEST_F(MosaroMapTest, SeededDrawsFollowTheChanceWeights) {
    struct Case {
        int level;
        std::map<std::string, double> share;
    };
    const Case cases[] = {
        {901, {{"element1", 0.5}, {"element2", 0.5}}},
        {902, {{"element1", 0.0}, {"element2", 1.0}}},
        {903, {{"element1", 1.0 / 6}, {"element2", 3.0 / 6}, {"element3", 2.0 / 6}}},
    };
    const int draws = 30000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        eng::RefPtr<MosaroMap> map = load(c.level);
        ASSERT_TRUE(map);
        std::map<std::string, int> counts;
        for (int i = 0; i < draws; ++i) ++counts[map->getRandomType(false)];
        for (const auto& entry : counts) EXPECT_TRUE(c.share.count(entry.first)) << entry.first;
        for (const auto& expected : c.share) {
            const double share = double(counts[expected.first]) / draws;
            if (expected.second == 0.0)
                EXPECT_EQ(counts[expected.first], 0) << expected.first;
            else
                EXPECT_NEAR(share, expected.second, 0.02) << expected.first;
        }
    }
}

TEST_F(MosaroMapTest, WithoutBombChancesBombDrawsMirrorTheBasicTable) {
    eng::RefPtr<MosaroMap> map = load(903);
    ASSERT_TRUE(map);
    using Ranges = std::map<std::string, std::pair<int, int>>;
    EXPECT_EQ(map->bombChances.ranges,
              (Ranges{{"bombelement1", {0, 1}}, {"bombelement2", {1, 4}}, {"bombelement3", {4, 6}}}));
    EXPECT_EQ(map->bombChances.total, map->chances.total);

    // The same seed gives the bomb form of the very same draws.
    std::vector<std::string> basic, bomb;
    srand48(7);
    for (int i = 0; i < 500; ++i) basic.push_back(map->getRandomType(false));
    srand48(7);
    for (int i = 0; i < 500; ++i) bomb.push_back(map->getRandomType(true));
    for (int i = 0; i < 500; ++i) ASSERT_EQ(bomb[i], "bomb" + basic[i]) << i;
}

TEST_F(MosaroMapTest, DrawnTypesGetTheBitsOfTheirNameAlsoAfterATableChanges) {
    eng::RefPtr<MosaroMap> map = load(903);
    ASSERT_TRUE(map);
    // Each draw's bits are its name's, asked by the table's own entry or by a copy, whichever
    // table the draw before came from; then once more after a name joined the basic table
    // (the end of the range now draws it).
    srand48(11);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            map->chances.ranges.emplace("shell", std::make_pair(map->chances.total, map->chances.total + 6));
            map->chances.total += 6;
        }
        std::set<std::string> seen;
        for (int i = 0; i < 400; ++i) {
            const bool bomb = i % 3 == 1;
            const std::string& drawn = map->drawType(bomb);
            seen.insert(drawn);
            const std::string copy = drawn;
            const int32_t expected = MosaroMap::getAttrMaskBit(drawn);
            ASSERT_EQ(map->drawnTypeBits(i % 2 ? copy : drawn), expected) << drawn;
            ASSERT_EQ(map->drawnTypeBits(drawn), expected) << drawn;
        }
        EXPECT_EQ(seen.count("bombelement2"), 1u);
        EXPECT_EQ(seen.count("shell"), round == 1 ? 1u : 0u);
    }
}

TEST_F(MosaroMapTest, OtherBaseTypeNeverRepeatsTheTypeAndStaysInItsTable) {
    eng::RefPtr<MosaroMap> map = load(903);
    ASSERT_TRUE(map);
    for (int i = 0; i < 300; ++i) {
        const std::string basic = map->getRandomOtherBaseType("element2");
        EXPECT_TRUE(basic == "element1" || basic == "element3") << basic;
        const std::string bomb = map->getRandomOtherBaseType("bombelement2");
        EXPECT_TRUE(bomb == "bombelement1" || bomb == "bombelement3") << bomb;
    }
    // A table with no other type to give answers "" instead of drawing for ever.
    eng::RefPtr<MosaroMap> single = load(902);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->getRandomOtherBaseType("element2"), "");
}

TEST_F(MosaroMapTest, BombTimeNeedsExactlyTwoNumbers) {
    struct Case {
        int level;
        int min, max;
        std::set<int> counts;
    };
    const Case cases[] = {
        {903, 5, 5, {5}},        // "5,5"
        {904, 4, 4, {4}},        // "5" alone keeps the default
        {905, 3, 6, {3, 4, 5}},  // " 3 , 6 ": the upper bound is never drawn
        {901, 4, 4, {4}},        // no property
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        eng::RefPtr<MosaroMap> map = load(c.level);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->bombTimeMin, c.min);
        EXPECT_EQ(map->bombTimeMax, c.max);
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) seen.insert(map->getBombMaxTime());
        EXPECT_EQ(seen, c.counts);
    }
}

TEST_F(MosaroMapTest, BossPropertiesFillTheBossParameters) {
    eng::RefPtr<MosaroMap> map = load(914);
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->isBoss);
    EXPECT_EQ(map->bossParam.name, "octopus");
    EXPECT_EQ(map->bossParam.hp, 8);
    EXPECT_EQ(map->bossParam.attackNum, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(map->bossParam.freq, (std::vector<int>{2, 1, 0}));
    // Two values are not three: the stage rhythm becomes "never" for all three stages.
    EXPECT_EQ(map->bossParam.ultimateFreq, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(map->zergRefresh, 2);

    eng::RefPtr<MosaroMap> plain = load(901);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isBoss);
    EXPECT_EQ(plain->zergRefresh, 0);
}

TEST_F(MosaroMapTest, DamagedLevelFilesAreRefusedWithTheirMessage) {
    struct Case {
        int level;
        const char* message;  // "" when the reader itself refuses the file
    };
    const Case cases[] = {
        {910, "Assert failed: no map property found"},
        {911, "Assert failed: no meta layer found"},
        {912, "Assert failed: no meta or element or status layer found"},
        {913, ""},
        {999, ""},  // no such file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        m_log.clear();
        EXPECT_FALSE(load(c.level));
        if (*c.message) {
            EXPECT_TRUE(m_log.contains(c.message));
            EXPECT_TRUE(m_log.contains("Classes/MosaroMap function:"));
        } else {
            EXPECT_TRUE(m_log.contains("MosaroMap: cannot read the level file " + fixtureLevel(c.level)));
        }
        // The game layer of such a level is not made, and nothing crashes.
        EXPECT_EQ(GameLayer::scene(c.level, false), nullptr);
    }
}

TEST_F(MosaroMapTest, CellTypesComeFromTheTileProperties) {
    eng::RefPtr<MosaroMap> map = load(906);
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->isBlankGrid(0, 0));
    EXPECT_TRUE(map->isBlankGrid(1, 2));
    EXPECT_TRUE(map->isBlankGrid(2, 3));
    EXPECT_FALSE(map->isBlankGrid(0, 1));
    EXPECT_FALSE(map->isBlankGrid(-1, 0));
    EXPECT_FALSE(map->isBlankGrid(0, 5));
    EXPECT_EQ(map->elementType(0, 0), "element1");  // blank in meta wins later
    EXPECT_EQ(map->elementType(3, 1), "ice");
    EXPECT_EQ(map->elementType(2, 4), "random");
    EXPECT_EQ(map->statusType(2, 1), "bubble");
    EXPECT_EQ(map->metaType(3, 3), "jelly");
    EXPECT_EQ(map->metaType(3, 4), "");
}

} // namespace
