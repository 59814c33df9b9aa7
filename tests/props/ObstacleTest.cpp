// Bombs, zergs, the boss, eat-prop monsters and mini fish tanks played through the frame
// loop on small levels. The after-move flags are raised the way a player's move raises them,
// and the director's clock runs the idle steps.
#include "props/PropsTestSupport.h"

#include "BombElement.h"
#include "BossSprite.h"
#include "gamelayer/GameLayerUseProp.h"

#include "layout/AnimationManager.h"
#include "scene/Scene.h"

#include <algorithm>
#include <set>

namespace {

class ObstacleTest : public propstest::PropsTest {
  protected:
    // What a player's move raises after the swap.
    void afterMove() {
        // These are the five flags that a valid swap raises. Raising them directly plays the steps
        // that follow a move without touching a piece, so no line is made and no move is spent.
        m_layer->eatPropPending = m_layer->bombsPending = m_layer->zergsPending = m_layer->bossPending =
            m_layer->zergRefreshPending = true;
    }
    std::vector<MosaroSprite*> bombs() const {
        std::vector<MosaroSprite*> out;
        for (const auto& b : m_layer->bombs) out.push_back(b.get());
        return out;
    }
    // The piece is put on the board and also entered in m_layer->bombs by hand, because the tests
    // and bombs() read that list. The count is given so that a test can choose when the bomb
    // reaches zero.
    MosaroSprite* addBomb(int row, int column, const std::string& type, int count) {
        MosaroSprite* bomb = place(row, column, type, 0, count);
        m_layer->bombs.push_back(bomb);
        return bomb;
    }
    // The name of the sequence now running on the door's view. A view without an animation manager
    // gives an empty name, so a comparison fails instead of a null pointer being followed.
    std::string doorSequence(MosaroSprite* door) const {
        auto* manager = eng::AnimationManager::forNode(door->getElementView());
        return manager ? manager->getRunningSequenceName() : std::string();
    }
    int iceCount() const {
        int n = 0;
        // Cells may be empty, so the pointer is tested before the type is read. The result, 0 or
        // 1, is added to the sum.
        for (const auto& p : m_layer->pieces) n += p && p->getType() == TYPE_ICE;
        return n;
    }
};

// ---- bombs ----

TEST_F(ObstacleTest, NewBombsStartFromTheBombTimeRangeAndShowTheirCount) {
    ASSERT_TRUE(start(130));
    // A set drops repeats, so comparing it with {3, 4, 5} checks two things: no bomb lies outside
    // the range, and each of the three values turns up among the 14 bombs.
    std::set<int> counts;
    for (MosaroSprite* bomb : bombs()) {
        counts.insert(bomb->bombCount);
        ASSERT_NE(nullptr, bomb->getBombElement());
        EXPECT_EQ(bomb->bombCount, bomb->getBombElement()->getCountDown());
    }
    EXPECT_EQ(14u, bombs().size());
    EXPECT_EQ((std::set<int>{3, 4, 5}), counts);  // "3,6": 3 up to 5, never 6
}

// The bombs start at 3 or more and only two moves are played, so none reaches zero and all
// pointers stay good. A fresh bomb at 3 goes 3, 3, 2, while another one at 4 goes 4, 3, 2.
TEST_F(ObstacleTest, ABombDroppedInDuringAMoveKeepsItsCountUntilTheNextMove) {
    ASSERT_TRUE(start(130));
    std::vector<MosaroSprite*> all = bombs();
    std::vector<int> before;
    for (MosaroSprite* b : all) before.push_back(b->bombCount);
    // The first bomb plays the one that has just dropped in. Being index 0, it is left out of the
    // loop below, which starts at 1.
    MosaroSprite* fresh = all.front();
    m_layer->bombStepList.push_back(fresh);  // as the refill enters it
    afterMove();
    ASSERT_TRUE(settle(0.3f));
    EXPECT_EQ(before[0], fresh->bombCount);
    EXPECT_EQ(before[0], fresh->getBombElement()->getCountDown());
    for (size_t i = 1; i < all.size(); ++i) EXPECT_EQ(before[i] - 1, all[i]->bombCount) << i;
    // The list protects a bomb for one move only. If it were not emptied, the fresh bomb would
    // skip the next countdown too.
    EXPECT_TRUE(m_layer->bombStepList.empty());
    afterMove();
    ASSERT_TRUE(settle(0.3f));
    EXPECT_EQ(before[0] - 1, fresh->bombCount);
    EXPECT_EQ(before[1] - 2, all[1]->bombCount);
}

TEST_F(ObstacleTest, ABombOnMagicTerrainBecomesThePlainFishWithoutCountingDown) {
    ASSERT_TRUE(start(131));
    // No move is raised here: the change happens while the board settles after the start.
    ASSERT_TRUE(settle(0.6f));
    EXPECT_EQ("element3", typeAt(0, 3));
    EXPECT_FALSE(at(0, 3)->isBomb());
    EXPECT_TRUE(at(0, 3)->getAttributes() & FLAG_MAGICTERRAIN);
    EXPECT_TRUE(m_layer->bombs.empty());
    // Full opacity shows that the change has ended with a visible fish, and the zero count below
    // shows that the bomb did not leave as an expired one.
    EXPECT_EQ(255, at(0, 3)->getElementView()->getOpacity());
    EXPECT_EQ(0, m_layer->bombZeroCount);
}

TEST_F(ObstacleTest, ZeroedBombsLeaveApartAndTakeGrowingPenalties) {
    ASSERT_TRUE(start(131));
    // The level's own bomb turns into a fish during this wait, as the test above shows. After it
    // only the two bombs added below can expire and take penalties.
    ASSERT_TRUE(settle(0.6f));
    m_layer->collected["element1"] = 20;
    MosaroSprite* first = addBomb(3, 0, "bombelement2", 1);
    MosaroSprite* second = addBomb(5, 2, "bombelement3", 1);
    // Both bombs leave the board during the loop, which goes on asking them for their parent and
    // count. These references keep them alive for that.
    eng::RefPtr<MosaroSprite> keepFirst(first), keepSecond(second);
    afterMove();
    double gone[2] = {-1, -1};
    int left[2] = {0, 0};
    for (int i = 0; i < 600 && (gone[0] < 0 || gone[1] < 0); ++i) {
        step();
        MosaroSprite* b[2] = {first, second};
        for (int k = 0; k < 2; ++k) {
            // A bomb counts as gone when it has no parent, its count is used up and the number of
            // expired bombs has passed its index: at least 1 for the first, at least 2 for the
            // second. The collected amount is read in the same frame, before a later bomb can
            // lower it further.
            if (gone[k] < 0 && !b[k]->getParent() && b[k]->getIsNeedRemove() == false && b[k]->bombCount <= 0 &&
                m_layer->bombZeroCount > k) {
                gone[k] = m_time;
                left[k] = m_layer->collected["element1"];
            }
        }
    }
    ASSERT_GT(gone[0], 0);
    ASSERT_GT(gone[1], 0);
    EXPECT_GE(gone[1] - gone[0], 0.25 - 1e-6);
    // Each penalty is the drop since the bomb before. If 20 falls to 18 and then to 15, the
    // penalties are 2 and 3. The n-th bomb takes n or n + 1, hence the two values accepted for
    // each.
    const int penalty1 = 20 - left[0], penalty2 = left[0] - left[1];
    EXPECT_TRUE(penalty1 == 1 || penalty1 == 2) << penalty1;
    EXPECT_TRUE(penalty2 == 2 || penalty2 == 3) << penalty2;
    EXPECT_EQ("element1", m_layer->bombZeroType);

    // Far into the level a bomb costs at most 10; a target with 1 collected loses only 1.
    ASSERT_TRUE(settle(0.6f));
    // With so many bombs already expired, the growing penalty would be far above 10, so the limit
    // decides: 29 - 10 = 19.
    m_layer->bombZeroCount = 20;
    m_layer->collected["element1"] = 29;  // one short of the target
    // "element" has seven letters, so substr(7) keeps what follows it: "element4" becomes
    // "bombelement4". The bomb thus has the colour of the fish it replaces and the placing makes
    // no new line. The cell must hold a plain fish for this.
    addBomb(3, 0, "bombelement" + typeAt(3, 0).substr(7), 1);
    afterMove();
    ASSERT_TRUE(settle(0.6f));
    EXPECT_EQ(19, m_layer->collected["element1"]);
    // With only 1 collected the penalty is cut to what is there, so the amount ends at 0 and not
    // below.
    m_layer->collected["element1"] = 1;
    addBomb(3, 0, "bombelement" + typeAt(3, 0).substr(7), 1);
    afterMove();
    ASSERT_TRUE(settle(0.6f));
    EXPECT_EQ(0, m_layer->collected["element1"]);
}

// The bomb's view is tested alone in an empty scene, with no board to count it down, so each
// reduce() stands for one move.
TEST_F(ObstacleTest, TheWarningPlaysAtThreeTwoAndOne) {
    eng::Scene* scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    step();
    struct Case {
        int start;
        std::vector<std::string> sequences;  // after each reduction
    };
    // The sequence follows the count that is left, not the number of reductions. From 5 the counts
    // are 4, 3, 2, 1, 0, so the first step shows nothing. From 2 the first reduction reaches 1 and
    // goes straight to "boom3".
    const std::vector<Case> cases = {
        {5, {"", "boom1", "boom2", "boom3", "boom3"}},
        {2, {"boom3", "boom3"}},
    };
    for (const Case& c : cases) {
        BombElement* view = BombElement::node("bombelement1", c.start);
        ASSERT_NE(nullptr, view);
        scene->addChild(view);
        ASSERT_NE(nullptr, view->getWarningNode());
        // The warning is hidden at first even for a bomb that starts at 2; it takes a reduction to
        // show it.
        EXPECT_FALSE(view->getWarningNode()->isVisible());
        for (size_t i = 0; i < c.sequences.size(); ++i) {
            const bool zero = view->reduce();
            // reduce() reports whether the count has run out. Starting at 5, the step with i = 4
            // gives 5 - 4 - 1 = 0, the first true.
            EXPECT_EQ(c.start - static_cast<int>(i) - 1 <= 0, zero);
            auto* manager = eng::AnimationManager::forNode(view->getWarningNode());
            EXPECT_EQ(c.sequences[i], manager->getRunningSequenceName()) << c.start << " step " << i;
            EXPECT_EQ(!c.sequences[i].empty(), view->getWarningNode()->isVisible());
            step();
        }
        EXPECT_EQ(c.start - static_cast<int>(c.sequences.size()), view->getCountDown());
        view->removeFromParent();
    }
}

// ---- zergs ----

TEST_F(ObstacleTest, AZergStepsStraightTowardADoorInItsRow) {
    ASSERT_TRUE(start(132));
    MosaroSprite* zerg = at(0, 0);
    ASSERT_TRUE(zerg && zerg->isZerg());
    MosaroSprite* fish = at(0, 1);
    afterMove();
    ASSERT_TRUE(settle(0.3f));
    // The zerg changes places with the fish in its way instead of removing it. The board, the cell
    // stored in each piece and the position on screen must all agree afterwards, since they are
    // kept separately.
    EXPECT_EQ(zerg, at(0, 1));
    EXPECT_EQ(fish, at(0, 0));
    EXPECT_EQ(1, zerg->getColumn());
    EXPECT_EQ(0, fish->getColumn());
    EXPECT_EQ(m_layer->cellPosition(0, 1), zerg->getPosition());
}

TEST_F(ObstacleTest, AZergHeadsForTheEarlierOfTwoEqualDoorsAndEndsTheLevelInIt) {
    ASSERT_TRUE(start(133));
    MosaroSprite* zerg = at(2, 2);
    ASSERT_TRUE(zerg && zerg->isZerg());
    MosaroSprite* upper = at(0, 2);
    ASSERT_TRUE(upper->isZergEnd());
    // The zerg goes round by column 1, one cell a move, though its door is in its own column.
    // After three moves it stands beside the door, and the fourth takes it in.
    const std::vector<GRID> expected = {{2, 1}, {1, 1}, {0, 1}};
    for (const GRID& cell : expected) {
        afterMove();
        ASSERT_TRUE(settle(0.3f));
        EXPECT_EQ(zerg, at(cell.row, cell.column)) << cell.row << "," << cell.column;
    }
    EXPECT_EQ("enter1", doorSequence(upper));  // a zerg stands next to it
    afterMove();
    // This move ends the level, so the test steps frame by frame, for at most half a second, until
    // the zerg is reported at the door.
    for (int i = 0; i < 30 && !m_layer->zergAtDoor; ++i) step();
    ASSERT_TRUE(m_layer->zergAtDoor);
    // The zerg now holds the door's cell on the board, so the door can only be followed through
    // the pointer taken at the start.
    EXPECT_EQ(zerg, at(0, 2));
    seconds(0.85f);
    EXPECT_EQ("enter0", doorSequence(upper));
    // The level ends once the zerg has gone into the door.
    for (int i = 0; i < 180 && m_layer->gameState != GameLayer::STATE_ENDED; ++i) step();
    EXPECT_EQ(GameLayer::STATE_ENDED, m_layer->gameState);
    EXPECT_FALSE(m_layer->won);
    // The zerg shrinks to nothing as it goes in. The small tolerance allows for rounding in the
    // last step of the scaling.
    EXPECT_NEAR(0.0f, zerg->getScale(), 1e-4);
}

TEST_F(ObstacleTest, AZergBoxedInByIceNextToItsDoorStays) {
    ASSERT_TRUE(start(134));
    MosaroSprite* zerg = at(0, 2);
    ASSERT_TRUE(zerg && zerg->isZerg());
    // Two moves are played so that a walk grid left relaxed by the first search would show: the
    // zerg could then pass the ice on the second.
    for (int move = 0; move < 2; ++move) {
        afterMove();
        ASSERT_TRUE(settle(0.3f));
        EXPECT_EQ(zerg, at(0, 2));
        EXPECT_EQ(TYPE_ICE, typeAt(0, 3));
    }
    // The walk grid is the strict one again after the relaxed search.
    EXPECT_EQ(1, m_layer->pathMaze[m_layer->cellIndex(0, 3)]);
    EXPECT_FALSE(m_layer->zergAtDoor);
}

TEST_F(ObstacleTest, SpawnCellsRefreshZergsOnlyWhileFewerThanAllowedLive) {
    // The limit is a static value that outlives the level. It is raised before the start and put
    // back to 1 at the end, so that later tests find the usual limit.
    ZERGPOSPARAM::MAXREFRESHTIMES = 2;
    ASSERT_TRUE(start(136));
    ASSERT_EQ(2u, m_layer->zergPositions.size());
    // Both spawn cells get the same short countdown, so that both are due by the second move.
    for (auto& spawn : m_layer->zergPositions) spawn.countDown = 2;
    size_t maxZergs = 0;
    for (int move = 0; move < 5; ++move) {
        afterMove();
        ASSERT_TRUE(settle(0.3f));
        maxZergs = std::max(maxZergs, m_layer->zergs.size());
        EXPECT_LE(m_layer->zergs.size(), 2u);
        // From the second move on (index 1) both zergs must be there. The moves after it check
        // that the spawn cells add no third one.
        if (move >= 1) {
            EXPECT_EQ(2u, m_layer->zergs.size()) << move;
        }
    }
    EXPECT_EQ(2u, maxZergs);
    // One zerg leaves: a new one comes at the latest two moves later.
    eng::RefPtr<MosaroSprite> gone = m_layer->zergs.front();
    // Taking the zerg off the board also takes it out of m_layer->zergs, as the next line
    // confirms. That makes room under the limit of 2 again.
    m_layer->takeOffBoard(gone.get());
    ASSERT_EQ(1u, m_layer->zergs.size());
    afterMove();
    ASSERT_TRUE(settle(0.3f));
    afterMove();
    ASSERT_TRUE(settle(0.3f));
    EXPECT_EQ(2u, m_layer->zergs.size());
    ZERGPOSPARAM::MAXREFRESHTIMES = 1;
}

TEST_F(ObstacleTest, ARefreshedZergRemovesABombWithoutCollectingIt) {
    ASSERT_TRUE(start(136));
    // A count of 9 keeps the bomb from expiring, so only the refreshed zerg can be the reason why
    // it leaves.
    MosaroSprite* bomb = addBomb(0, 0, "bombelement" + typeAt(0, 0).substr(7), 9);
    eng::RefPtr<MosaroSprite> keep(bomb);
    // The whole table is copied, so a change to the amount of any target would be noticed, not
    // only to that of the bomb's colour.
    const std::map<std::string, int> before = m_layer->collected.byName();
    // The refresh is called directly and no frame is run afterwards, so the exchange must be
    // complete when the call returns.
    props()->useZergRefresh(0, 0);
    EXPECT_TRUE(at(0, 0)->isZerg());
    EXPECT_EQ(nullptr, bomb->getParent());
    EXPECT_TRUE(m_layer->bombs.empty());
    EXPECT_EQ(before, m_layer->collected.byName());
    EXPECT_EQ(1u, m_layer->zergs.size());
}

// ---- the boss ----

TEST_F(ObstacleTest, BossStagesAtSixAndTwoOfEightHitPoints) {
    BOSSPARAM param;
    param.name = "octopus";
    param.hp = 8;
    param.freq = {2, 1, 0};
    param.attackNum = {1, 1, 1};
    param.ultimateFreq = {-1, -1, 5};
    BossSprite* boss = BossSprite::node(nullptr, param.name);
    eng::RefPtr<BossSprite> keep(boss);
    boss->setBossParam(param);
    // The index is the hit points left: 8 and 7 are stage 1, 6 down to 3 are stage 2, and 2 down
    // to 0 are stage 3. The loop starts at 7 because the first hit is taken before the check.
    const int stages[9] = {3, 3, 3, 2, 2, 2, 2, 1, 1};  // by hit points 0..8
    for (int hp = 7; hp >= 0; --hp) {
        boss->AddHP(-1);
        EXPECT_EQ(stages[hp], boss->getStage()) << hp;
        EXPECT_EQ(hp, boss->getHP());
    }
    EXPECT_TRUE(boss->isDefeated());
    EXPECT_TRUE(boss->isUltimatePending());  // stage 3 has an ultimate
    EXPECT_FLOAT_EQ(0.0f, boss->getBossHpPercert());
}

TEST_F(ObstacleTest, BossAttackRhythmPerStageAndTheUltimate) {
    ASSERT_TRUE(start(137));
    BossSprite* boss = m_layer->getBossSprite();
    ASSERT_NE(nullptr, boss);
    EXPECT_EQ(8, boss->getHP());
    // Moves after which the ice count grows, in each stage.
    auto attacksOver = [&](int moves) {
        std::vector<int> attackedAt;
        for (int move = 1; move <= moves; ++move) {
            const int ice = iceCount();
            afterMove();
            // An ASSERT macro returns without a value, which does not compile in a lambda that
            // returns a vector, so EXPECT is used.
            EXPECT_TRUE(settle(0.3f));
            if (iceCount() > ice) attackedAt.push_back(move);
        }
        return attackedAt;
    };
    // In stage 1 two quiet moves come before each attack; in stage 2, below, it is one.
    EXPECT_EQ((std::vector<int>{3, 6}), attacksOver(6));
    boss->AddHP(-2);  // 6 of 8: stage 2
    ASSERT_EQ(2, boss->getStage());
    EXPECT_EQ((std::vector<int>{2, 4}), attacksOver(4));
    // Stage 3: the ultimate strikes at once, then every fifth move; a normal attack on every move.
    boss->AddHP(-4);
    ASSERT_EQ(3, boss->getStage());
    // No move is raised here, so the ultimate must come from the idle frames alone. It clears the
    // pending mark and sets the count of moves to 0.
    ASSERT_TRUE(settle(0.3f));
    EXPECT_EQ(0, boss->getMovesSinceUltimate());
    EXPECT_FALSE(boss->isUltimatePending());
    EXPECT_GE(iceCount(), 10);  // the centre block
    // The block is 4 by 4 cells and reaches two cells before the centre but only one after it.
    // With 9 rows, for example, 9 / 2 is 4 and the rows are 2 to 5.
    const int centreRow = m_layer->rows / 2, centreColumn = m_layer->columns / 2;
    for (int r = centreRow - 2; r <= centreRow + 1; ++r)
        for (int c = centreColumn - 2; c <= centreColumn + 1; ++c) EXPECT_EQ(TYPE_ICE, typeAt(r, c)) << r << "," << c;
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), attacksOver(5));
    EXPECT_EQ(0, boss->getMovesSinceUltimate());  // the fifth move fired it again
}

TEST_F(ObstacleTest, AnUltimateOnAnAllIceCentreChangesNothingButKeepsTheBoardBusy) {
    ASSERT_TRUE(start(137));
    const int centreRow = m_layer->rows / 2, centreColumn = m_layer->columns / 2;
    for (int r = centreRow - 2; r <= centreRow + 1; ++r)
        for (int c = centreColumn - 2; c <= centreColumn + 1; ++c) place(r, c, TYPE_ICE);
    ASSERT_TRUE(settle(0.3f));
    const std::vector<std::string> before = types();
    // The attack is called directly. Since the centre is ice already, the types must be the same
    // at once and also after the busy time.
    m_layer->bossAttack(8, true);
    EXPECT_EQ(before, types());
    step();
    EXPECT_TRUE(m_layer->busy);
    // The busy time is bracketed: with the single frame before, the board is still busy after
    // about 1.42 s and free again after about 1.62 s.
    seconds(1.4f);
    EXPECT_TRUE(m_layer->busy);
    seconds(0.2f);
    EXPECT_FALSE(m_layer->busy);
    EXPECT_EQ(before, types());
}

TEST_F(ObstacleTest, TheLastHitPointWinsInTheNextIdleFrame) {
    ASSERT_TRUE(start(137));
    BossSprite* boss = m_layer->getBossSprite();
    // One hit point is left. Settling afterwards lets whatever the new stage sets off come to an
    // end before the last hit.
    boss->AddHP(-7);
    ASSERT_TRUE(settle(0.3f));
    // A single unstable piece is enough to keep the board from counting as still. The win must
    // therefore wait, though the boss is already defeated.
    m_layer->pieces[0]->setUnStableFlag(true);  // a cascade is under way
    boss->AddHP(-1);  // the hit of a collected piece
    EXPECT_TRUE(boss->isDefeated());
    step(5);
    EXPECT_EQ(GameLayer::STATE_PLAYING, m_layer->gameState);
    m_layer->pieces[0]->setUnStableFlag(false);
    // The loop stops in the first frame that is not busy, and the win must already be set in it.
    // The state is ENDING there, not yet ENDED.
    for (int i = 0; i < 120 && m_layer->busy; ++i) step();
    ASSERT_FALSE(m_layer->busy);  // the first still frame
    EXPECT_TRUE(m_layer->won);
    EXPECT_EQ(GameLayer::STATE_ENDING, m_layer->gameState);
}

// ---- eat-prop monsters and mini fish tanks ----

TEST_F(ObstacleTest, OfTwoMonstersExactlyOneEatsTheOnlySpecial) {
    ASSERT_TRUE(start(138));
    MosaroSprite* m1 = at(0, 0);
    MosaroSprite* m2 = at(6, 6);
    eng::RefPtr<MosaroSprite> special = at(2, 4);
    ASSERT_TRUE(special->isPropType());
    afterMove();
    ASSERT_TRUE(settle(0.3f));
    EXPECT_EQ(nullptr, special->getParent());
    // The monster that eats moves into the special's cell, so its place tells which of the two it
    // was. Comparing the two flags for inequality rules out both none and two.
    const bool firstAte = at(2, 4) == m1;
    const bool secondAte = at(2, 4) == m2;
    EXPECT_NE(firstAte, secondAte);
    // The monster that did not eat must still be on its own cell.
    EXPECT_TRUE(firstAte ? at(6, 6) == m2 : at(0, 0) == m1);
    // The flag goes down once a special has been eaten, which is why the second monster does not
    // move for the same move.
    EXPECT_FALSE(m_layer->eatPropPending);
    // No special left: the monsters wait, the flag stays up.
    afterMove();
    ASSERT_TRUE(settle(0.3f));
    EXPECT_TRUE(m_layer->eatPropPending);
}

TEST_F(ObstacleTest, ASpecialInsideABubbleIsEaten) {
    ASSERT_TRUE(start(139));
    MosaroSprite* monster = at(0, 0);
    eng::RefPtr<MosaroSprite> special = at(2, 4);
    // This makes sure that the level really has the bubble; without it the test would only repeat
    // the plain case.
    ASSERT_TRUE(special->getAttributes() & FLAG_BUBBLE);
    afterMove();
    ASSERT_TRUE(settle(0.3f));
    EXPECT_EQ(monster, at(2, 4));
    EXPECT_EQ(nullptr, special->getParent());
}

TEST_F(ObstacleTest, FullTanksReleaseOneAfterTheOtherAfterStillness) {
    ASSERT_TRUE(start(140));
    MosaroSprite* tanks[2] = {at(0, 0), at(6, 6)};
    for (MosaroSprite* tank : tanks) {
        // A tank is full at level 3, but it must be entered in fullFishTanks as well to get its
        // turn. The order of entry is the order of release.
        tank->fishTankLevel = 3;
        m_layer->fullFishTanks.push_back(tank);
    }
    // The release takes its colour from composeType: "compose2" gives fish of type "element2",
    // which is what count2 counts.
    m_layer->composeType = "compose2";
    auto count2 = [&] {
        int n = 0;
        for (const auto& p : m_layer->pieces) n += p && p->getType() == "element2";
        return n;
    };
    const int before = count2();
    // The start has already let some still time pass. Setting it to 0 makes the first release wait
    // the full time from here.
    m_layer->idleTime = 0;
    double released[2] = {-1, -1};
    const double t0 = m_time;
    int afterFirst = -1;
    for (int i = 0; i < 300 && released[1] < 0; ++i) {
        step();
        for (int k = 0; k < 2; ++k)
            if (released[k] < 0 && tanks[k]->fishTankLevel == 1) {
                released[k] = m_time - t0;
                if (k == 0) afterFirst = count2();
            }
    }
    // The wait is 0.8 s; the limit is slightly lower so that the rounding of single frames does
    // not matter.
    ASSERT_GT(released[0], 0.79);
    ASSERT_GT(released[1], released[0] + 0.79 + 0.3);  // 0.3 s busy, then 0.8 s still again
    EXPECT_EQ(before + 3, afterFirst);  // three fish of the last move's colour
    ASSERT_TRUE(settle(0.3f));
    EXPECT_TRUE(m_layer->fullFishTanks.empty());
    EXPECT_EQ(tanks[0], at(0, 0));
}

TEST_F(ObstacleTest, NoReleaseWithoutCandidatesOrWithoutAColour) {
    ASSERT_TRUE(start(140));
    MosaroSprite* tank = at(0, 0);
    struct Case {
        const char* compose;
        bool allSameColour;
    };
    // There are two ways to have nothing to change: "compose_universal" names no colour, and with
    // "compose2" all the plain fish already have that colour.
    for (const Case& c : {Case{"compose_universal", false}, Case{"compose2", true}}) {
        SCOPED_TRACE(c.compose);
        if (c.allSameColour)
            for (const auto& p : m_layer->pieces)
                if (p && p->getAttributes() == FLAG_BASIC) place(p->getRow(), p->getColumn(), "element2");
        m_layer->composeType = c.compose;
        const std::vector<std::string> before = types();
        tank->fishTankLevel = 3;
        props()->useMiniFishTank(tank);
        // The tank is emptied to level 1 and starts moving even though no fish changes. Otherwise
        // it would stay full for good.
        EXPECT_EQ(1, tank->fishTankLevel);
        EXPECT_EQ(before, types());
        EXPECT_TRUE(tank->getUnStableFlag());
    }
}

} // namespace

namespace {

// The shipped levels that bring in each obstacle load with it.
TEST_F(ObstacleTest, ShippedLevelsIntroduceTheirObstacles) {
    struct Case {
        int level;
        size_t bombs, zergs, doors, tanks, monsters;
        bool boss;
    };
    // The numbers after the level are the bombs, zergs, doors, tanks and monsters, in that order.
    // In each row the obstacles not named there must be absent as well.
    const std::vector<Case> cases = {
        {12, 6, 0, 0, 0, 0, false}, {15, 0, 2, 2, 0, 0, false}, {18, 0, 0, 0, 4, 0, false},
        {21, 0, 0, 0, 0, 2, false}, {30, 0, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_TRUE(start(c.level, 0.1f));
        EXPECT_EQ(c.bombs, m_layer->bombs.size());
        EXPECT_EQ(c.zergs, m_layer->zergs.size());
        EXPECT_EQ(c.doors, m_layer->doors.size());
        EXPECT_EQ(c.tanks, m_layer->fishTanks.size());
        EXPECT_EQ(c.monsters, m_layer->eatPropMonsters.size());
        EXPECT_EQ(c.boss, m_layer->getBossSprite() != nullptr);
        if (c.boss) {
            EXPECT_NE(nullptr, m_layer->getBossSprite()->getView());
            // The boss begins at rest in stage 1, as he has taken no hit yet.
            EXPECT_EQ("1_relax", m_layer->getBossSprite()->runningSequence());
        }
        if (c.level == 15) {
            EXPECT_EQ(2u, m_layer->zergPositions.size());
        }
        // The running level is dropped before the next one starts, so that each case loads from a
        // clean director.
        eng::Director::getInstance()->reset();
    }
}

} // namespace
