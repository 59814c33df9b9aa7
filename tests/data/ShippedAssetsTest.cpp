// The tables and the level path file that the build generates from assets-src/, read
// back by the game's own loaders from the bundled asset folder.
#include "data/CGameLevelPathObj.h"
#include "data/GuideInfoLoader.h"
#include "data/ParamInfoLoader.h"

#include "support/LogCapture.h"

#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Points the engine's file search at the bundled assets for each test, loads the shared loader
// instances from there and checks what they return. Each test initialises the loaders it reads, so
// none depends on the order of the tests. The captured log lets the two table tests also require
// that loading reports nothing.
class ShippedAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = eng::FileUtils::getInstance().getSearchPaths();
        // The list has one entry, so an asset missing from the bundle can't be found through an
        // earlier path.
        eng::FileUtils::getInstance().setSearchPaths({std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
    }
    // The search paths belong to a process-wide object, so they are put back for later tests.
    void TearDown() override { eng::FileUtils::getInstance().setSearchPaths(m_previous); }
    std::vector<std::string> m_previous;
    testsupport::LogCapture m_log;
};

TEST_F(ShippedAssetsTest, ParameterTableHasABalancedRowForEveryOpeningLevel) {
    ParamInfoLoader& params = ParamInfoLoader::m_instance;
    params.init();
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(m_log.lines().empty()) << m_log.lines().front();
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        // Stops the test here if the row is missing, before a reference to it is taken.
        ASSERT_TRUE(params.hasLevel(level));
        const ParamInfo_Config& c = params.getParamInfoConfig(level);
        EXPECT_EQ(c.level, level);
        EXPECT_GT(c.moves, 0);
        int targets = 0;
        // Each comparison adds 0 or 1, so this counts positive targets: 12, 0 and 5 would give 2.
        for (int t : c.targets) targets += t > 0;
        EXPECT_GT(targets, 0);
        EXPECT_GT(c.oneStarScore, 0);
        // The thresholds must rise strictly; equal scores for one and two stars fail.
        EXPECT_LT(c.oneStarScore, c.twoStarScore);
        EXPECT_LT(c.twoStarScore, c.threeStarScore);
        // The fourth value sorts last, so the in-level stars agree with the table's.
        EXPECT_GE(c.fourthScore, c.threeStarScore);
        EXPECT_GE(c.bombChance, 0.0f);
        EXPECT_LE(c.bombChance, 1.0f);
    }
}

TEST_F(ShippedAssetsTest, EveryScriptedTutorialStepHasItsText) {
    // Levels with a tutorial and their number of steps.
    const std::pair<int, int> tutorials[] = {{1, 5},  {2, 4},  {8, 4},  {17, 1}, {20, 2}, {26, 4},
                                             {30, 3}, {32, 2}, {38, 4}, {42, 2}, {51, 4}, {53, 1},
                                             {55, 4}, {61, 3}, {71, 2}, {83, 1}};
    GuideInfoLoader& guides = GuideInfoLoader::m_instance;
    guides.init();
    ParamInfoLoader::m_instance.init();
    size_t steps = 0;
    for (const auto& t : tutorials) {
        for (int step = 1; step <= t.second; ++step) {
            std::string key = GuideInfoLoader::guideKey(t.first, step);
            EXPECT_TRUE(guides.hasGuide(key)) << key;
            EXPECT_FALSE(guides.getGuideDescription(key).empty()) << key;
            EXPECT_EQ(guides.getGuideDescription(key).find('*'), std::string::npos) << key;
            ++steps;
        }
        // The step after the last must be absent: level 8 has steps 1 to 4, so a fifth is an
        // error.
        EXPECT_FALSE(guides.hasGuide(GuideInfoLoader::guideKey(t.first, t.second + 1)));
        // Move counts are compared only for tutorial levels that the parameter table contains.
        if (ParamInfoLoader::m_instance.hasLevel(t.first)) {
            EXPECT_EQ(ParamInfoLoader::m_instance.getGuideMoves(t.first), t.second) << t.first;
        }
    }
    // The listed steps add up to 46, so a text belonging to no listed step makes the sizes differ.
    EXPECT_EQ(guides.getAllDescriptions().size(), steps);
    EXPECT_EQ(guides.getGuideDescription("1_3"), "Line up these fish too,\nand watch a special piece appear!");
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(ShippedAssetsTest, LevelPathPlacesAHundredLevelsOnAWindingUpwardPath) {
    CGameLevelPathObj& path = CGameLevelPathObj::m_instance;
    ASSERT_TRUE(path.init());
    const auto& levels = path.getLevelInfos();
    ASSERT_GE(levels.size(), 100u);
    int expected = 1;
    // Starts below zero so that the first level passes the rising check even at height 0.
    float previousHeight = -1.0f;
    const GAMELEVELINFO* previous = nullptr;
    for (const auto& entry : levels) {
        const GAMELEVELINFO& info = entry.second;
        SCOPED_TRACE(info.level);
        // Levels must come out as 1, 2, 3 and so on; a gap, a repeat or a wrong order fails.
        EXPECT_EQ(info.level, expected++);
        EXPECT_GE(info.page, 1);
        EXPECT_GE(info.x, 40.0f);
        EXPECT_LE(info.x, 600.0f);
        EXPECT_GE(info.y, 40.0f);
        EXPECT_LE(info.y, 920.0f);
        // Ascent and distance are measured on this height, not on info.y, which is confined to 40
        // to 920 for each level.
        float height = CGameLevelPathObj::mapHeightOf(info);
        EXPECT_GT(height, previousHeight);
        if (previous) {
            // Neighbouring buttons neither overlap nor jump across the map.
            float distance = std::hypot(info.x - previous->x, height - previousHeight);
            // A move of 90 across and 120 up gives 150 and passes; 60 and 60 gives about 85 and
            // fails.
            EXPECT_GT(distance, 90.0f);
            EXPECT_LT(distance, 200.0f);
        }
        previousHeight = height;
        // Points into the container, which stays unchanged during the loop, so the pointer is
        // valid in the next round.
        previous = &info;
    }
}

} // namespace
