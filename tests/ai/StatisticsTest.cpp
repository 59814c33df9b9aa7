// Counting automatic plays: wins within the level's allowance, stars, lost plays, whole
// series that add up and repeat with the same seed, the same play at 60 frames a second and
// with every delay removed, and the statistics lines.
#include "AITestSupport.h"

using aitest::AITest;

namespace {

class StatisticsTest : public AITest {
  protected:
    const AIParamInfo& record(int level) { return m_layer->aiParams.at(level); }
};

TEST_F(StatisticsTest, AutomaticPlaysTakeNoTouchesAndRunNoTutorial) {
    // Level 3 has a two-step tutorial for a player.
    eng::Scene* ordinary = GameLayer::scene(3, false);
    ASSERT_NE(ordinary, nullptr);
    eng::RefPtr<eng::Scene> holdOrdinary(ordinary);
    auto* player = dynamic_cast<GameLayer*>(ordinary->getChildren().front().get());
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->guideActive);
    EXPECT_TRUE(player->isTouchEnabled());
    EXPECT_FALSE(player->isAutoPlay());
    EXPECT_EQ(player->restMove, 30);

    ASSERT_TRUE(start(3));
    EXPECT_TRUE(m_layer->isAutoPlay());
    EXPECT_FALSE(m_layer->guideActive);
    EXPECT_FALSE(m_layer->isTouchEnabled());
    EXPECT_EQ(m_layer->restMove, GameLayer::AI_START_MOVES);
    EXPECT_EQ(m_layer->aiAllowance, 30);
    EXPECT_EQ(m_layer->aiPlays, 1000);
}

TEST_F(StatisticsTest, WinCountsWhenTheMovesUsedFitTheAllowance) {
    struct Case {
        int level;  // levels 3 and 4 grant 30 and 29 moves
        int restMove;
        bool won;
        int wins;
    };
    const Case cases[] = {
        {3, 70, true, 1},   // 30 of 100 used, 30 granted
        {4, 70, true, 0},   // 30 used, 29 granted
        {4, 71, true, 1},   // 29 used
        {3, 0, true, 0},    // all 100 used: 99 counted, more than 30
        {3, 70, false, 0},  // lost
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " rest " << c.restMove << " won " << c.won);
        ASSERT_TRUE(start(c.level, 1));
        EXPECT_EQ(m_layer->aiAllowance, c.level == 3 ? 30 : 29);
        m_layer->restMove = c.restMove;
        m_layer->won = c.won;
        EXPECT_TRUE(m_layer->AIOver());
        const AIParamInfo& r = record(c.level);
        EXPECT_EQ(r.nTotalNum, 1);
        EXPECT_EQ(r.nWin, c.wins);
        EXPECT_EQ(r.nWonAny, c.won ? 1 : 0);
        EXPECT_EQ(r.n0Stars + r.n1Stars + r.n2Stars + r.n3Stars, 1);
        if (!c.won) {
            EXPECT_EQ(r.n0Stars, 1) << "a lost play counts as 0 stars";
        }
        // As a player sees it, a play won only after the allowance earned nothing.
        if (c.won && !c.wins) {
            EXPECT_EQ(r.starsInAllowance[0], 1);
        }
        EXPECT_EQ(r.movesUsedSum, 100 - c.restMove);
        EXPECT_EQ(r.nLevelID, c.level);
        eng::Director::getInstance()->reset();
        m_layer = nullptr;
    }
}

TEST_F(StatisticsTest, PlayWithoutARecordFailsTheCheckAndIsStillCounted) {
    ASSERT_TRUE(start(3, 1));
    m_layer->aiParams.clear();
    m_layer->won = false;
    EXPECT_TRUE(m_layer->AIOver());
    EXPECT_TRUE(m_log.contains("Assert failed: GameLayer::AIOver() -- error!"));
    EXPECT_EQ(record(3).nTotalNum, 1);
    EXPECT_EQ(record(3).n0Stars, 1);
}

TEST_F(StatisticsTest, SeriesAddUpAndRepeatWithTheSameSeed) {
    // Random fish; ice, shell, bubbles and a fish tank; bombs from the refill. The statistics
    // of each series are pinned: a change to any rule of the game or of the automatic player
    // changes them, on purpose or by accident.
    const std::map<int, std::string> pinned = {
        {3, "nLevelID: 3, nTotalNum: 12, nWin: 12, n0Stars: 0, n1Stars: 0, n2Stars: 8, n3Stars: 4"},
        {5, "nLevelID: 5, nTotalNum: 12, nWin: 11, n0Stars: 0, n1Stars: 0, n2Stars: 11, n3Stars: 1"},
        {6, "nLevelID: 6, nTotalNum: 12, nWin: 11, n0Stars: 0, n1Stars: 0, n2Stars: 4, n3Stars: 8"},
    };
    for (int level : {3, 5, 6}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        AIParamInfo runs[2];
        uint64_t hashes[2] = {0, 0};
        for (int run = 0; run < 2; ++run) {
            eng::Director::getInstance()->reset();
            srand48(77);
            ASSERT_TRUE(start(level, 12));
            m_log.clear();
            m_layer->AILoop();
            runs[run] = record(level);
            hashes[run] = boardHash();
            EXPECT_TRUE(m_log.contains("AILOOP--Time: "));
            EXPECT_EQ(m_log.count("no swap after"), 0);
            EXPECT_EQ(m_log.count("did not end"), 0);
        }
        const AIParamInfo& r = runs[0];
        const std::string line = GameLayerUtil::formatTestResult(r);
        EXPECT_EQ(line.substr(0, line.find(", nTime")), pinned.at(level));
        EXPECT_EQ(r.nTotalNum, 12);
        EXPECT_EQ(r.n0Stars + r.n1Stars + r.n2Stars + r.n3Stars, r.nTotalNum);
        EXPECT_LE(r.nWin, r.nWonAny);
        EXPECT_GT(r.movesUsedSum, 0);
        EXPECT_GE(r.nTime, 0);
        EXPECT_EQ(GameLayerUtil::formatTestResult(runs[1]).substr(0, 60),
                  GameLayerUtil::formatTestResult(runs[0]).substr(0, 60));
        for (int k = 0; k < 4; ++k) EXPECT_EQ(runs[1].starsInAllowance[k], r.starsInAllowance[k]);
        EXPECT_EQ(runs[1].nWin, r.nWin);
        EXPECT_EQ(runs[1].n3Stars, r.n3Stars);
        EXPECT_EQ(runs[1].movesUsedSum, r.movesUsedSum);
        EXPECT_EQ(runs[1].scoreSum, r.scoreSum);
        EXPECT_EQ(hashes[1], hashes[0]);
    }
}

// One automatic play, once at the game's own 60 frames a second with every animation
// taking its time, once through AILoop with every delay removed and runs of still frames
// taken at once: the same choices on the same boards, so the same end.
TEST_F(StatisticsTest, PlayEndsTheSameAt60FramesAndWithoutDelays) {
    // The test levels (random fish; ice, shell, bubbles and a fish tank; bombs), then shipped
    // levels with zergs and doors, fish tanks, eat-prop monsters and the first boss.
    const int shippedFrom = 4;
    const int levels[] = {3, 5, 6, 15, 18, 21, 30};
    for (size_t k = 0; k < sizeof levels / sizeof levels[0]; ++k) {
        const int level = levels[k];
        SCOPED_TRACE(testing::Message() << "level " << level);
        if (k + 1 == shippedFrom) {
            eng::FileUtils::getInstance().setSearchPaths({std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
            ParamInfoLoader::getInstance().init();
        }
        eng::Director::getInstance()->reset();
        srand48(4242);
        ASSERT_TRUE(start(level, 1));
        int frames = 0;
        int actions = 0;
        for (; frames < 200000; ++frames) {
            step();
            if (m_layer->gameState == GameLayer::STATE_BONUS || m_layer->gameState == GameLayer::STATE_ENDED) break;
            if (m_layer->isAIIdle()) {
                m_layer->getAI()->updateAIOperation();
                ++actions;
            }
        }
        ASSERT_LT(frames, 200000);
        const int restMove = m_layer->restMove;
        const bool won = m_layer->won;
        const int score = m_layer->score + (won ? m_layer->getAI()->getRestTotalScore() : 0);
        const uint64_t hash = boardHash();
        EXPECT_GT(actions, 3);

        eng::Director::getInstance()->reset();
        srand48(4242);
        ASSERT_TRUE(start(level, 1));
        const uint64_t before = eng::Director::getInstance()->getTotalFrames();
        m_layer->AILoop();
        EXPECT_EQ(m_layer->restMove, restMove);
        EXPECT_EQ(m_layer->won, won);
        EXPECT_EQ(m_layer->score, score);
        EXPECT_EQ(record(level).scoreSum, score);
        EXPECT_EQ(boardHash(), hash);
        EXPECT_LT(eng::Director::getInstance()->getTotalFrames() - before, static_cast<uint64_t>(frames) / 3);
        EXPECT_FALSE(eng::Director::getInstance()->isTimeJump()) << "AILoop leaves the director as it found it";
        EXPECT_NE(eng::Director::getInstance()->getRenderer(), nullptr);
    }
}

TEST_F(StatisticsTest, StatisticsLinesInLevelOrder) {
    ASSERT_TRUE(start(3, 1));
    AIParamInfo nine;
    nine.nLevelID = 9;
    nine.nTotalNum = 1000;
    nine.nWin = 512;
    nine.n0Stars = 488;
    nine.n1Stars = 100;
    nine.n2Stars = 200;
    nine.n3Stars = 212;
    nine.nTime = 12340;
    AIParamInfo three;
    three.nLevelID = 3;
    three.nTotalNum = 2;
    three.n0Stars = 2;
    three.nTime = 10;
    m_layer->aiParams = {{9, nine}, {3, three}};
    m_log.clear();
    const std::vector<std::string> lines = m_layer->getUtil()->saveTestResult();
    const std::vector<std::string> expected = {
        "nLevelID: 3, nTotalNum: 2, nWin: 0, n0Stars: 2, n1Stars: 0, n2Stars: 0, n3Stars: 0, nTime: 0.01",
        "nLevelID: 9, nTotalNum: 1000, nWin: 512, n0Stars: 488, n1Stars: 100, n2Stars: 200, n3Stars: 212, nTime: 12.34",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(m_log.lines(), expected);
}

} // namespace
