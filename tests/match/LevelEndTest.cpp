// The end of a level, played through the engine's touch dispatch and the director's clock on
// the level-end board (levels 7, 50, 91, 92, 93 share it; element1 is gid 2):
//   r0: 1 1 3 1 2 3      dragging (0,3) left lines up three element1 in row 0
//   r1: 2 3 1 2 3 1
//   ...                  (colours cycle, no line anywhere else)
//   r7: . 3 1 2 3 1      "." blank cells: the bottom two rows start further right
//   r8: . . 2 3 1 2
// Each level's target is those three element1; the moves differ (1, 4, 13), level 50 is a
// boss level by number, level 92 has low star scores.
#include "MatchTestSupport.h"

#include "database/DBHandler.h"
#include "platform/AudioHelper.h"
#include "platform/desktop/PlatformLog.h"
#include "scene/FailedLevelLayer.h"
#include "scene/OutMovePopLayer.h"
#include "scene/TargetLayer.h"
#include "scene/WinLevelLayer.h"
#include "social/ScoreServerConfig.h"
#include "social/SocialUser.h"
#include "support/PlayerDataFolder.h"
#include "support/RecordingSocialNetwork.h"

#include "scene/LabelBMFont.h"

#include <chrono>
#include <set>
#include <thread>

using matchtest::FRAME;
using matchtest::MatchTest;

namespace {

// Each test starts a level of the shared board, usually makes its one line with a single drag
// through playLastLine(), and then steps the director's clock until gameState becomes STATE_ENDED.
// The outcome is read from several places that have to agree: the layer's own fields, the dialog
// opened on it, the player database, the captured log and the analytics calls. The player data
// folder and the recording social network are set up before any level starts, since a level's end
// writes to them.
class LevelEndTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        ASSERT_TRUE(m_data.isOpen());
        auto network = std::make_unique<testsupport::RecordingSocialNetwork>();
        // The raw pointer is taken before the move hands ownership to SocialNetwork. It stays
        // usable until TearDown() installs a null instance.
        m_network = network.get();
        social::SocialNetwork::setInstance(std::move(network));
    }
    // The base class goes first, so the running scene is gone before the network it may still use.
    // Clearing the base URL keeps an address set by one test from reaching the next.
    void TearDown() override {
        MatchTest::TearDown();
        social::SocialNetwork::setInstance(nullptr);
        ScoreServerConfig::setBaseUrl("");
    }

    // Starts the level the way the map does (a life spent), makes its one line and waits
    // until the move is spent.
    GameLayer* playLastLine(int level) {
        m_data.db().reduceOneLife();
        // start() already waits out the target announcement, and settle() then waits for a board
        // that is not busy, so the drag is not made on moving pieces.
        if (!start(level) || !settle()) return nullptr;
        const int moves = m_layer->restMove;
        drag(0, 3, -40, 0);
        // The move is not spent in the frame of the drag, so up to 60 frames (one second) are
        // given for it. Only a drop of exactly one counts: level 93 has to go from 13 to 12, and
        // anything else returns null, which the callers' ASSERT_TRUE catches.
        for (int i = 0; i < 60 && m_layer->restMove == moves; ++i) step();
        return m_layer->restMove == moves - 1 ? m_layer : nullptr;
    }
    // Steps until the level has ended (at most `limit` seconds), noting every state seen.
    bool runToEnd(float limit = 30.0f) {
        const double t0 = m_time;
        while (m_time - t0 < limit) {
            // The step comes before the check, so at least one frame runs even when the level has
            // already ended. States are sampled after each frame and add up in m_states over the
            // whole test.
            step();
            m_states.insert(m_layer->gameState);
            if (m_layer->gameState == GameLayer::STATE_ENDED) return true;
        }
        return false;
    }
    // Steps until restMove drops below `moves` (at most 30 s); false when it never did.
    bool runUntilMovesBelow(int moves) {
        const double t0 = m_time;
        while (m_time - t0 < 30) {
            step();
            // Returning in the very frame of the drop lets the caller inspect the new specials
            // while they are still hidden.
            if (m_layer->restMove < moves) return true;
        }
        return false;
    }
    template <typename T>
    T* dialog() const {
        // The first child of type T decides the answer: at a z-order other than 10 it gives null
        // and later children are not looked at. The pointer is borrowed from the layer.
        for (const auto& child : m_layer->getChildren())
            if (auto* d = dynamic_cast<T*>(child.get())) return child->getZOrder() == 10 ? d : nullptr;
        return nullptr;
    }
    // A new row special not shown yet, waiting in the cell.
    bool isPendingRowSpecial(const MosaroSprite* piece) const {
        // The attributes are compared for equality, so a piece with any further bit beside
        // FLAG_PROP does not count. Null is allowed and gives false.
        return piece && piece->getType() == "compose3" && piece->getAttributes() == FLAG_PROP &&
               piece->getRowColPropType() == ROWCOL_ROW && !piece->isVisible() && piece->getUnStableFlag();
    }
    int pendingRowSpecials() const {
        int n = 0;
        for (const auto& piece : m_layer->pieces) n += isPendingRowSpecial(piece.get());
        return n;
    }
    MosaroSprite* leftmostIn(int row) const {
        // Blank cells hold no piece and are passed over, so row 8 answers with column 2 and not
        // column 0.
        for (int column = 0; column < m_layer->columns; ++column)
            if (MosaroSprite* piece = at(row, column)) return piece;
        return nullptr;
    }
    int visibleStars(WinLevelLayer* win) const {
        int n = 0;
        for (const auto& star : win->getStarContainer()->getChildren()) n += star->isVisible();
        return n;
    }
    std::vector<Json::Value> events(const std::string& name) const {
        std::vector<Json::Value> out;
        for (const Json::Value& line : PlatformLog::readAll())
            if (line["call"].asString() == "flurryEvent" && line["event"].asString() == name) out.push_back(line);
        return out;
    }
    // A set makes the comparison independent of key order, while a missing or an extra key still
    // fails it.
    static std::set<std::string> keys(const Json::Value& event) {
        const auto names = event["params"].getMemberNames();
        return {names.begin(), names.end()};
    }

    testsupport::PlayerDataFolder m_data;
    testsupport::RecordingSocialNetwork* m_network = nullptr;
    std::set<int> m_states;
};

TEST_F(LevelEndTest, ALevelWonOnItsLastMoveEndsWithoutBonus) {
    ASSERT_TRUE(playLastLine(92));
    EXPECT_EQ(m_layer->restMove, 0);
    int rowSpecialsSeen = 0;
    const double t0 = m_time;
    // The loop is written out here instead of calling runToEnd() because every frame has to be
    // searched for hidden specials, which would be gone again by the end.
    while (m_layer->gameState != GameLayer::STATE_ENDED && m_time - t0 < 30) {
        step();
        m_states.insert(m_layer->gameState);
        // This sums over frames, so one special pending for ten frames would add ten. Only zero
        // has a meaning: none was there after any step.
        rowSpecialsSeen += pendingRowSpecials();
    }
    ASSERT_EQ(m_layer->gameState, GameLayer::STATE_ENDED);
    EXPECT_EQ(m_states.count(GameLayer::STATE_BONUS), 0u);
    EXPECT_EQ(rowSpecialsSeen, 0);
    EXPECT_TRUE(m_layer->won);
    EXPECT_EQ(played(sound::ACHIEVE_TARGET), 1);
    EXPECT_EQ(played(sound::MUSIC_LEVELWIN), 1);

    WinLevelLayer* win = dialog<WinLevelLayer>();
    ASSERT_NE(win, nullptr);
    EXPECT_GT(m_layer->score, 0);
    EXPECT_EQ(win->getScore(), m_layer->score);
    EXPECT_EQ(win->getStars(), m_layer->getUtil()->getStarsByScore(m_layer->score));
    EXPECT_EQ(visibleStars(win), win->getStars());
    EXPECT_EQ(win->getLevelNumLabel()->getString(), "Level 92");
    // The result is stored, and the life spent on the level comes back.
    EXPECT_EQ(m_data.db().getLevelScore(92), m_layer->score);
    EXPECT_EQ(m_data.db().getMaxPlayLevel(), 93);
    // The life taken in playLastLine() brought the count from 5 to 4, and the win returns it.
    EXPECT_EQ(m_data.db().getLifeInfo().lifeNum, 5);
    EXPECT_EQ(m_data.db().getLevelFailNum(92), 0);
}

TEST_F(LevelEndTest, ThreeMovesLeftBecomeRowSpecialsInTheBottomThreeRows) {
    ASSERT_TRUE(playLastLine(91));
    ASSERT_EQ(m_layer->restMove, 3);
    // All three moves are converted in one frame, so restMove goes from 3 straight to 0 and is
    // never seen at 2 or 1.
    ASSERT_TRUE(runUntilMovesBelow(3));
    EXPECT_EQ(m_layer->gameState, GameLayer::STATE_BONUS);
    EXPECT_EQ(m_layer->restMove, 0);
    EXPECT_EQ(m_layer->targetLayer->getShownMoves(), 0);
    EXPECT_EQ(pendingRowSpecials(), 3);
    // Row 8 starts at column 2, row 7 at column 1, row 6 at column 0.
    const std::pair<int, int> cells[] = {{8, 2}, {7, 1}, {6, 0}};
    for (const auto& [row, column] : cells) {
        MosaroSprite* piece = at(row, column);
        EXPECT_TRUE(isPendingRowSpecial(piece)) << row;
        EXPECT_EQ(leftmostIn(row), piece) << row;
        // The checks above accept a null piece, but the lines below dereference it, so the test
        // has to stop here if the cell is empty.
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->getRow(), row);
        EXPECT_EQ(piece->getColumn(), column);
        EXPECT_EQ(piece->getPosition(), m_layer->cellPosition(row, column));
    }

    // They show after 1.25 s; then every special is fired and the level ends as won.
    seconds(1.2f);
    // The two waits bracket the moment of showing: 1.2 s is 72 frames, still before 1.25 s, and 6
    // more frames make 78, or 1.3 s, just after it.
    EXPECT_EQ(pendingRowSpecials(), 3);
    seconds(0.1f);
    EXPECT_EQ(pendingRowSpecials(), 0);
    EXPECT_TRUE(at(8, 2) && at(8, 2)->isVisible() && at(8, 2)->getType() == "compose3");
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(m_layer->won);
    EXPECT_NE(dialog<WinLevelLayer>(), nullptr);
    EXPECT_EQ(played(sound::ACHIEVE_TARGET), 2);  // targets done, and again at the end
}

TEST_F(LevelEndTest, TwelveMovesLeftGiveNineRowSpecialsAndThenThree) {
    ASSERT_TRUE(playLastLine(93));
    ASSERT_EQ(m_layer->restMove, 12);
    ASSERT_TRUE(runUntilMovesBelow(12));
    // One round gives each of the nine rows at most one special, so 12 moves leave 3. The second
    // round spends those on rows 6 to 8, counted from the bottom.
    EXPECT_EQ(m_layer->restMove, 3);
    EXPECT_EQ(pendingRowSpecials(), 9);
    for (int row = 0; row < 9; ++row) EXPECT_TRUE(isPendingRowSpecial(leftmostIn(row))) << row;

    ASSERT_TRUE(runUntilMovesBelow(3));
    EXPECT_EQ(m_layer->restMove, 0);
    EXPECT_EQ(pendingRowSpecials(), 3);
    for (int row = 6; row < 9; ++row) EXPECT_TRUE(isPendingRowSpecial(leftmostIn(row))) << row;
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(m_layer->won);
}

TEST_F(LevelEndTest, OnlyABetterScoreIsStoredAndUploaded) {
    struct Case {
        int storedBest;
        bool uploads;
    };
    // A stored 999999 is out of reach for this short game, so nothing may change. With 0 no score
    // is stored beforehand, and the game's own score becomes the best.
    const Case cases[] = {{999999, false}, {0, true}};
    for (const Case& c : cases) {
        testsupport::PlayerDataFolder data;
        // Both cases get a user and a server address, so the stored score is the only thing that
        // differs between them.
        m_network->user = social::SocialUser::create("fb-42", "Player");
        ScoreServerConfig::setBaseUrl("http://127.0.0.1:1/zelvo/");
        if (c.storedBest > 0) data.db().updateScore(92, c.storedBest);
        // The log is emptied for each case, or lines from an earlier case could satisfy the checks
        // of a later one.
        m_log.clear();
        ASSERT_TRUE(playLastLine(92));
        ASSERT_TRUE(runToEnd());
        ASSERT_TRUE(m_layer->won);
        const int expected = c.uploads ? m_layer->score : c.storedBest;
        EXPECT_EQ(data.db().getLevelScore(92), expected) << c.storedBest;
        EXPECT_EQ(m_log.contains("strURL: http://127.0.0.1:1/zelvo/update"), c.uploads) << c.storedBest;
        // The dialog shows this game's score either way.
        ASSERT_NE(dialog<WinLevelLayer>(), nullptr);
        EXPECT_EQ(dialog<WinLevelLayer>()->getScore(), m_layer->score);
        // Let a refused upload complete before the next case.
        for (int i = 0; c.uploads && i < 400 && !m_log.contains("SCORE SERVER"); ++i) {
            // step() advances only the game's clock, while the request needs real time. The sleep
            // grants it, up to 400 times 5 ms, about 2 s.
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The layer goes while this case's data folder still exists. m_layer must not be used
        // again until the next start() sets it.
        eng::Director::getInstance()->reset();
    }
}

TEST_F(LevelEndTest, ABossLevelAlwaysShowsThreeStars) {
    // Both levels play the same line on the same board. Level 7 earns no star with it, so the
    // three stars of level 50 cannot come from the score.
    const std::pair<int, int> cases[] = {{50, 3}, {7, 0}};
    for (const auto& [level, stars] : cases) {
        testsupport::PlayerDataFolder data;
        ASSERT_TRUE(playLastLine(level));
        ASSERT_TRUE(runToEnd());
        ASSERT_TRUE(m_layer->won) << level;
        EXPECT_LT(m_layer->score, 100000);
        WinLevelLayer* win = dialog<WinLevelLayer>();
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->getStars(), stars) << level;
        EXPECT_EQ(visibleStars(win), stars) << level;
        eng::Director::getInstance()->reset();
    }
}

TEST_F(LevelEndTest, RunningOutOfMovesCountsAFailureAndOffersFiveMore) {
    m_data.db().reduceOneLife();
    ASSERT_TRUE(start(7));
    ASSERT_TRUE(settle());
    // Taking the moves away on a still board, with the target unmet, reaches the loss without
    // playing the level through.
    m_layer->restMove = 0;
    ASSERT_TRUE(runToEnd(2));
    EXPECT_FALSE(m_layer->won);
    EXPECT_EQ(m_data.db().getLevelFailNum(7), 1);
    EXPECT_TRUE(m_log.contains("out-of-moves dialog for level 7"));
    EXPECT_NE(dialog<OutMovePopLayer>(), nullptr);
    EXPECT_EQ(dialog<FailedLevelLayer>(), nullptr);
    EXPECT_EQ(dialog<WinLevelLayer>(), nullptr);
    EXPECT_EQ(m_data.db().getLifeInfo().lifeNum, 4);  // a lost level keeps the life

    // Nothing more happens until the player decides.
    const float levelTime = m_layer->levelTime;
    seconds(1);
    EXPECT_EQ(m_layer->gameState, GameLayer::STATE_ENDED);
    // Exact equality is intended: levelTime must stand still after the end, not merely slow down.
    EXPECT_EQ(m_layer->levelTime, levelTime);

    m_layer->add5MovesPlayOn();
    EXPECT_EQ(m_layer->restMove, 5);
    // Play resumes within the call itself, before any frame has run. The second that follows shows
    // that the level does not end again at once and that its time moves on.
    EXPECT_EQ(m_layer->gameState, GameLayer::STATE_PLAYING);
    EXPECT_EQ(m_layer->targetLayer->getShownMoves(), 5);
    seconds(1);
    EXPECT_EQ(m_layer->gameState, GameLayer::STATE_PLAYING);
    EXPECT_GT(m_layer->levelTime, levelTime);
}

TEST_F(LevelEndTest, AZergAtADoorLosesWithMovesLeftAndOpensTheFailedDialog) {
    ASSERT_TRUE(start(7));
    ASSERT_TRUE(settle());
    // The flag is set by hand while moves remain, so the loss can only come from the door. That is
    // why the failed dialog must open directly, with a reason other than OUT_OF_MOVES and without
    // the offer of more moves.
    m_layer->zergAtDoor = true;
    ASSERT_TRUE(runToEnd(1));
    EXPECT_FALSE(m_layer->won);
    EXPECT_EQ(m_data.db().getLevelFailNum(7), 1);
    FailedLevelLayer* failed = dialog<FailedLevelLayer>();
    ASSERT_NE(failed, nullptr);
    step();
    EXPECT_NE(failed->getFailedInfoLabel()->getString(), FailedLevelLayer::OUT_OF_MOVES);
    EXPECT_EQ(failed->getLevelNumLabel()->getString(), "Level 7");
    EXPECT_FALSE(m_log.contains("out-of-moves dialog"));
    EXPECT_EQ(played(sound::MUSIC_LEVELFAIL), 1);
}

TEST_F(LevelEndTest, AnalyticsOfAWinOfLevel7CarryExactlyTheirKeys) {
    ASSERT_TRUE(playLastLine(7));
    ASSERT_TRUE(runToEnd());
    ASSERT_TRUE(m_layer->won);
    const std::set<std::string> winKeys = {"max_passed_levelID", "total_start",        "gameLevelID",
                                           "level_fail_num",     "level_stars",        "level_combprop_num"};
    for (const char* name : {"win_7", "win_any"}) {
        const auto sent = events(name);
        ASSERT_EQ(sent.size(), 1u) << name;
        EXPECT_EQ(keys(sent[0]), winKeys) << name;
        EXPECT_EQ(sent[0]["params"]["level_stars"].asString(), "0") << name;
        EXPECT_EQ(sent[0]["params"]["level_combprop_num"].asString(), std::to_string(m_layer->composeCount));
        EXPECT_EQ(sent[0]["params"]["level_fail_num"].asString(), "0") << name;
        // 8 and not 7: the event already reflects the stored win, which opened the next level.
        EXPECT_EQ(sent[0]["params"]["max_passed_levelID"].asString(), "8") << name;
        EXPECT_EQ(sent[0]["params"]["total_start"].asString(), "1") << name;
    }
    EXPECT_TRUE(events("fail_7").empty());
    const auto started = events("start_level_any");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["params"]["gameLevelID"].asString(), "7");
    EXPECT_EQ(keys(started[0]),
              (std::set<std::string>{"max_passed_levelID", "total_start", "gameLevelID", "level_fail_num"}));
}

TEST_F(LevelEndTest, AnalyticsOfAFailOfLevel7CarryExactlyTheirKeys) {
    // One earlier failure is stored so that the two counts can be told apart: the event carries 1,
    // while the database holds 2 once this loss is added. Starting from none, a wrong order would
    // be harder to see.
    m_data.db().addLevelFailNum(7);
    ASSERT_TRUE(start(7));
    ASSERT_TRUE(settle());
    m_layer->restMove = 0;
    ASSERT_TRUE(runToEnd(2));
    const auto sent = events("fail_7");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(keys(sent[0]),
              (std::set<std::string>{"max_passed_levelID", "total_start", "gameLevelID", "level_fail_num"}));
    // The failures before this one.
    EXPECT_EQ(sent[0]["params"]["level_fail_num"].asString(), "1");
    EXPECT_EQ(m_data.db().getLevelFailNum(7), 2);
    EXPECT_TRUE(events("win_7").empty());
    EXPECT_TRUE(events("win_any").empty());
}

} // namespace
