// What the specials and items do to the board, played through taps on small levels and the
// director's clock: which cells are hit, in which order and when, and what stays.
#include "props/PropsTestSupport.h"

#include "JellySprite.h"
#include "platform/AudioHelper.h"
#include "scene/ItemLayer.h"
#include "support/PlayerDataFolder.h"

#include <algorithm>
#include <set>

namespace {

using propstest::PropsTest;
using Cells = std::set<std::pair<int, int>>;

// The cells (row, column) of the hits, leaving out the tapped special's own cell.
Cells hitCells(const std::map<int, double>& hits, int columns, int skipRow = -1, int skipColumn = -1) {
    // Keys are flat cell numbers, row * columns + column, so with 7 columns key 25 becomes row 3,
    // column 4. The times are dropped and the set sorts its pairs, so comparing two results
    // ignores the order in which the cells were hit.
    Cells out;
    for (const auto& hit : hits) {
        const int row = hit.first / columns, column = hit.first % columns;
        // Both parts must match for a cell to be skipped. With the defaults of -1 no board cell
        // matches, so nothing is left out; callers use that when an item was used and there is no
        // tapped special.
        if (row == skipRow && column == skipColumn)
            continue;
        out.insert({row, column});
    }
    return out;
}

// Sets the direction on the piece that place() has just returned and hands the same piece back, so
// both calls fit in one expression. It has to run before the tap that fires the special.
MosaroSprite* placeRowCol(PropsTest* t, MosaroSprite* piece, ROWCOLPROPTYPE direction) {
    (void)t;
    piece->setRowColPropType(direction);
    return piece;
}

// For a tapped special, expected leaves out its own cell; for the item it includes the centre,
// because the item has no piece of its own on the board.
struct BombCase {
    const char* name;
    int row, column;
    bool item; // the bomb item, else a tapped bomb special
    Cells expected;
};

TEST_F(PropsTest, BombHitsItsSquareInsideTheBoardAfterAThirdOfASecond) {
    const BombCase cases[] = {
        {"special on the top-left corner", 0, 0, false, {{0, 1}, {1, 0}, {1, 1}}},
        {"item on the bottom-right corner", 6, 6, true, {{5, 5}, {5, 6}, {6, 5}, {6, 6}}},
        {"special on an edge", 0, 3, false, {{0, 2}, {0, 4}, {1, 2}, {1, 3}, {1, 4}}},
        {"item in the middle",
         3,
         3,
         true,
         {{2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 3}, {3, 4}, {4, 2}, {4, 3}, {4, 4}}},
    };
    for (const BombCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts its own level and ends with a director reset, because the director is
        // one shared instance and a round must not run on into the next.
        ASSERT_NE(start(101), nullptr);
        if (!c.item)
            place(c.row, c.column, "compose1");
        // Taken after place() and before the trigger, so it holds the special as well as the
        // untouched fish around it, and the hits are reported for the pieces that stood there at
        // that moment.
        const auto before = snapshot();
        m_audio->clearCalls();
        if (c.item)
            props()->useGlobalItem("item2", c.row, c.column);
        else
            tap(c.row, c.column);
        const auto hits = hitTimes(before, 0.5f);
        EXPECT_EQ(hitCells(hits, 7, c.item ? -1 : c.row, c.item ? -1 : c.column), c.expected);
        for (const auto& hit : hits) {
            if (!c.item && hit.first == cell(c.row, c.column))
                continue;
            EXPECT_NEAR(hit.second, 0.3, 0.021) << hit.first;
        }
        // One sound for the whole blast, however many cells it covers: three on the corner, nine
        // in the middle.
        EXPECT_EQ(played(sound::BOMB_EXPLODE), 1);
        EXPECT_TRUE(settle());
        eng::Director::getInstance()->reset();
    }
}

// Each kept special lies inside the area that is cleared but has no cleared cell below it: the
// bomb at (2, 2) covers rows 1 to 3 and its kept piece is in row 3, and the column's kept piece is
// in the last row, 6. So it should still be found at the same cell after the board has refilled.
TEST_F(PropsTest, SpecialsInsideTheBombSquareTheRowOrTheColumnStay) {
    struct Case {
        const char* name;
        int row, column;
        const char* special;
        ROWCOLPROPTYPE direction;
        int keptRow, keptColumn;
    } cases[] = {
        {"bomb", 2, 2, "compose1", ROWCOL_NONE, 3, 3},
        {"row", 4, 0, "compose3", ROWCOL_ROW, 4, 5},
        {"column", 0, 5, "compose3", ROWCOL_COLUMN, 6, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(start(101), nullptr);
        placeRowCol(this, place(c.row, c.column, c.special), c.direction);
        // The reference keeps the sprite alive, so it can still be compared and asked for its
        // remove flag after settling, even if the board had let go of it.
        eng::RefPtr<MosaroSprite> kept = place(c.keptRow, c.keptColumn, "compose2");
        tap(c.row, c.column);
        EXPECT_TRUE(settle());
        EXPECT_EQ(at(c.keptRow, c.keptColumn), kept.get());
        EXPECT_FALSE(kept->getIsNeedRemove());
        // The tapped special itself is gone.
        EXPECT_NE(typeAt(c.row, c.column), c.special);
        eng::Director::getInstance()->reset();
    }
}

TEST_F(PropsTest, RowClearsLeftToRightAndColumnTopToBottomInStepsOfTwoHundredths) {
    struct Case {
        const char* name;
        ROWCOLPROPTYPE direction;
        int row, column;
    } cases[] = {{"row", ROWCOL_ROW, 3, 0}, {"column", ROWCOL_COLUMN, 0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(start(101), nullptr);
        placeRowCol(this, place(c.row, c.column, "compose3"), c.direction);
        const auto before = snapshot();
        m_audio->clearCalls();
        tap(c.row, c.column);
        const auto hits = hitTimes(before, 0.4f, 0.0025f);
        Cells expected;
        // Starts at 1 because both cases tap the special in cell 0 of its line, (3, 0) for the row
        // and (0, 4) for the column, and hitCells leaves that cell out.
        for (int i = 1; i < 7; ++i)
            expected.insert(c.direction == ROWCOL_ROW ? std::make_pair(c.row, i)
                                                      : std::make_pair(i, c.column));
        EXPECT_EQ(hitCells(hits, 7, c.row, c.column), expected);
        // Times are measured from the cell next to the special, so the delay between the tap and
        // the first hit is not part of this check.
        const int first = c.direction == ROWCOL_ROW ? cell(c.row, 1) : cell(1, c.column);
        ASSERT_TRUE(hits.count(first));
        for (int i = 1; i < 7; ++i) {
            const int at = c.direction == ROWCOL_ROW ? cell(c.row, i) : cell(i, c.column);
            // Stops the test before hits.at(), which throws for a key that is not there.
            ASSERT_TRUE(hits.count(at)) << i;
            // Cell 2 is due 0.02 s after cell 1 and cell 6 is due 0.10 s after it. The tolerance
            // is far smaller than one step, so two cells that swap places or go together fail.
            EXPECT_NEAR(hits.at(at) - hits.at(first), 0.02 * (i - 1), 0.0026) << i;
        }
        EXPECT_EQ(played(sound::ROW), 1);
        EXPECT_TRUE(settle());
        eng::Director::getInstance()->reset();
    }
}

// The special is tapped at the right end of the row, and the jelly under its own cell has to break
// too: seven are collected, not six.
TEST_F(PropsTest, RowClearBreaksTheJelliesOfItsCells) {
    ASSERT_NE(start(103), nullptr);
    placeRowCol(this, place(3, 6, "compose3"), ROWCOL_ROW);
    int jelliesInRow = 0;
    for (int c = 0; c < 7; ++c)
        jelliesInRow += m_layer->jellies[cell(3, c)] != nullptr;
    ASSERT_EQ(jelliesInRow, 7);
    // The column has seven cells, and the one at (3, 3) is already counted with the row, which
    // leaves six.
    const int otherJellies = 6; // the rest of the middle column
    tap(3, 6);
    // Before anything lands and lines up again.
    seconds(0.25f);
    int left = 0, leftInRow = 0;
    for (int i = 0; i < 49; ++i)
        left += m_layer->jellies[i] != nullptr;
    for (int c = 0; c < 7; ++c)
        leftInRow += m_layer->jellies[cell(3, c)] != nullptr;
    EXPECT_EQ(leftInRow, 0);
    EXPECT_EQ(left, otherJellies);
    EXPECT_EQ(m_layer->collected["jelly"], 7);
}

TEST_F(PropsTest, MagicStickTakesEveryPlainFishOfTheTypeButNotInsideIceOrCarryingABomb) {
    ASSERT_NE(start(101), nullptr);
    // element2 on the five-colour board; one in ice, one with a bomb.
    eng::RefPtr<MosaroSprite> iced = place(2, 2, "element2", FLAG_ICE);
    eng::RefPtr<MosaroSprite> bomb = place(4, 6, "element2", FLAG_BOMB);
    Cells plain;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (at(r, c)->getType() == "element2" && at(r, c)->getAttributes() == FLAG_BASIC)
                plain.insert({r, c});
    // Guards against a board with hardly any fish of this type, on which the comparison below
    // would prove little.
    ASSERT_GE(plain.size(), 7u);
    const auto before = snapshot();
    m_audio->clearCalls();
    // The item is used on (0, 1) while the expected set is built from element2, so the test relies
    // on that cell holding an element2 fish.
    props()->useGlobalItem("item4", 0, 1);
    // Each fish is handed over 1.5 s after the call.
    const auto early = hitTimes(before, 1.4f);
    EXPECT_TRUE(early.empty());
    // Continues on the clock that the first call has already moved on by 1.4 s, so this window
    // runs from 1.4 s to 1.7 s after the call and contains the handover at 1.5 s.
    const auto hits = hitTimes(before, 0.3f);
    EXPECT_EQ(hitCells(hits, 7), plain);
    EXPECT_EQ(played(sound::ITEM_CLASS), 1);
    EXPECT_TRUE(settle());
}

TEST_F(PropsTest, ArmedItemsTakeTheCellsThatAcceptThem) {
    // An accepted tap spends one item from the player's stock and hands the cell over; a
    // refused one spends nothing and the item is not used on the cell.
    struct Case {
        const char* name;
        // Counted from 0, while the names given to useGlobalItem count from 1: the shovel is 0
        // here and "item1" there, the magic stick is 3 here and "item4" there.
        int item;
        const char* type;
        int32_t extra;
        bool accepted;
    } cases[] = {
        {"shovel on a bubble-covered special", 0, "compose1", FLAG_BUBBLE, true},
        {"shovel on an uncovered special", 0, "compose1", 0, false},
        {"bomb on a fish in ice", 1, "element3", FLAG_ICE, true},
        {"magic stick on a plain fish", 3, "element3", 0, true},
        {"magic stick on a bubble-covered fish", 3, "element3", FLAG_BUBBLE, false},
        {"magic stick on a bomb fish", 3, "bombelement3", 0, false},
        {"fork on a bubble-covered special", 2, "compose2", FLAG_BUBBLE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::PlayerDataFolder data;
        ASSERT_TRUE(data.isOpen());
        // The stock is set to 3 again in each round, so the count checked after the tap, 2 when
        // accepted and 3 when refused, does not depend on earlier cases.
        data.setItemCount(c.item, 3);
        ASSERT_NE(start(101), nullptr);
        ASSERT_NE(m_layer->itemLayer, nullptr);
        eng::RefPtr<MosaroSprite> piece = place(5, 2, c.type, c.extra);
        m_layer->itemLayer->guideSetSelItemIndex(c.item);
        m_audio->clearCalls();
        tap(5, 2);
        EXPECT_EQ(data.db().getItemInfo(c.item).count, c.accepted ? 2 : 3);
        // Only the tapped cell is watched. The window of 1.6 s is long enough for the magic stick,
        // which needs 1.5 s.
        const auto hits = hitTimes({{cell(5, 2), piece}}, 1.6f);
        // A refused special is not hit by the item; it may fire by itself on the tap.
        if (c.accepted || piece->isBasicType()) {
            // A refused plain fish must not be hit at all, so this tests both directions: a hit
            // when accepted, none when refused.
            EXPECT_EQ(hits.count(cell(5, 2)) == 1, c.accepted);
        }
        // Of the items used here, this sound belongs to the magic stick alone, and a refused tap
        // must not play it either.
        EXPECT_EQ(played(sound::ITEM_CLASS) > 0, c.accepted && c.item == 3);
        EXPECT_TRUE(settle());
        eng::Director::getInstance()->reset();
    }
}

TEST_F(PropsTest, ShovelTakesOneCellAndItsJelly) {
    ASSERT_NE(start(103), nullptr);
    const auto before = snapshot();
    m_audio->clearCalls();
    props()->useGlobalItem("item1", 3, 3);
    const auto hits = hitTimes(before, 0.5f);
    EXPECT_EQ(hitCells(hits, 7), (Cells{{3, 3}}));
    EXPECT_NEAR(hits.begin()->second, 0.3, 0.021);
    EXPECT_EQ(played(sound::SHOVEL), 1);
    EXPECT_TRUE(settle());
    EXPECT_EQ(m_layer->jellies[cell(3, 3)], nullptr);
    // The neighbour lies in the same row of jellies, so its jelly still being there shows that the
    // shovel did not reach past its own cell.
    EXPECT_NE(m_layer->jellies[cell(3, 4)], nullptr);
}

TEST_F(PropsTest, UnknownItemNameDoesNothing) {
    ASSERT_NE(start(101), nullptr);
    const auto before = snapshot();
    m_audio->clearCalls();
    props()->useGlobalItem("item5", 3, 3);
    // Two seconds is longer than the 1.5 s the magic stick waits, so a late effect would be
    // noticed as well.
    EXPECT_TRUE(hitTimes(before, 2.0f).empty());
    EXPECT_TRUE(m_audio->getCalls().empty());
}

TEST_F(PropsTest, FishhookSplitFollowsTheMissCounter) {
    // At counter 1 the first trial hits with 5 %; a trial after a hit has 5 % again and
    // each following miss adds a point. So no hook at all has the chance
    // 0.95 * 0.94 * 0.93 * 0.92 * 0.91 * 0.90.
    srand48(7);
    const int draws = 20000;
    int none = 0;
    for (int i = 0; i < draws; ++i)
        none += GameLayerUseProp::countObstacleHooks(1) == 0;
    // The product is about 0.626, so roughly 12,500 of the 20,000 draws should bring no hook. The
    // spread of such a share is about 0.0034, which makes the tolerance of 0.012 about three and a
    // half times as wide.
    EXPECT_NEAR(none / double(draws), 0.95 * 0.94 * 0.93 * 0.92 * 0.91 * 0.90, 0.012);
    // From 17 on the first trial always hits.
    for (int i = 0; i < 2000; ++i)
        ASSERT_GE(GameLayerUseProp::countObstacleHooks(17), 1);
    // Counter 0: the first trial needs r < -1, never; later trials still may.
    int zeroFirst = 0;
    for (int i = 0; i < 2000; ++i)
        zeroFirst += GameLayerUseProp::countObstacleHooks(0);
    // A loose ceiling: 2000 calls of six trials are 12,000 trials, and 6 % of them is 720 hooks.
    EXPECT_LT(zeroFirst, 2000 * 6 * 0.06);
}

TEST_F(PropsTest, FishhookWithoutObstaclesSendsAllSixHooksToFishAndTheCounterGrows) {
    ASSERT_NE(start(101), nullptr);
    place(0, 0, "compose4");
    place(6, 6, "compose4");
    // The last compose colour is state of the layer that the fishhook reads; set to compose2, it
    // rules out the element2 fish, which is checked for each hooked cell below.
    m_layer->composeType = "compose2";
    const auto before = snapshot();
    m_audio->clearCalls();
    tap(0, 0);
    EXPECT_EQ(played(sound::HOOK), 1);
    const auto hits = hitTimes(before, 1.6f);
    const Cells hooked = hitCells(hits, 7, 0, 0);
    // The cells come from a set, so a size of six means six different fish; two hooks on the same
    // fish would give five.
    EXPECT_EQ(hooked.size(), 6u);
    for (const auto& c : hooked) {
        EXPECT_EQ(before.at(cell(c.first, c.second))->getAttributes(), FLAG_BASIC);
        // The compose colour of the last move is never hooked.
        EXPECT_NE(before.at(cell(c.first, c.second))->getType(), "element2");
    }
    // A fishhook that takes no obstacle raises the counter by one, here from 0 to 1 and with the
    // second special to 2.
    EXPECT_EQ(props()->getFishhookMissCount(), 1);
    EXPECT_TRUE(settle());
    // The second hook, wherever the other special fell to.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (typeAt(r, c) == "compose4") {
                tap(r, c);
                // Ends both loops, since each condition fails at its next test. The tap has
                // changed the board, so the scan must not go on over it.
                r = c = 7;
            }
    EXPECT_TRUE(settle());
    EXPECT_EQ(props()->getFishhookMissCount(), 2);
}

TEST_F(PropsTest, FishhookAtSeventeenTakesAnObstacleAndResetsTheCounter) {
    ASSERT_NE(start(101), nullptr);
    place(0, 0, "compose4");
    const Cells obstacles = {{2, 2}, {4, 4}, {5, 1}};
    // Bubble-covered fish count as obstacles and take no damage from the hooked fish beside them.
    for (const auto& c : obstacles)
        place(c.first, c.second, "element3", FLAG_BUBBLE);
    // One below the threshold: this hook counts as the seventeenth, and from 17 on the first trial
    // always hits, so at least one obstacle is certain without depending on the random numbers.
    props()->setFishhookMissCount(16);
    const auto before = snapshot();
    tap(0, 0);
    const auto hits = hitTimes(before, 1.6f);
    const Cells hooked = hitCells(hits, 7, 0, 0);
    EXPECT_EQ(hooked.size(), 6u);
    int onObstacles = 0;
    for (const auto& c : hooked)
        onObstacles += obstacles.count(c) ? 1 : 0;
    // Only a lower bound, because the trials after the certain first one may hit obstacles too.
    EXPECT_GE(onObstacles, 1);
    // Taking an obstacle puts the counter back to 0 instead of raising it to 17.
    EXPECT_EQ(props()->getFishhookMissCount(), 0);
}

TEST_F(PropsTest, FishhookWithTooFewFishLogsAndTakesNoFish) {
    ASSERT_NE(start(101), nullptr);
    // Every fish but three turned into ice.
    int fish = 0;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            if (r == 0 && c == 0)
                continue;
            // Leaves the fish in columns 0 to 2 of the bottom row. The special's cell is skipped
            // above, so the other 45 of the 49 cells turn to ice.
            if (fish < 3 && r == 6) {
                ++fish;
                continue;
            }
            place(r, c, "ice");
        }
    place(0, 0, "compose4");
    // A low counter makes hooks on the ice rare, so nearly always more fish are asked for than the
    // three that are left.
    props()->setFishhookMissCount(0);
    const auto before = snapshot();
    // Cleared just before the tap, so a message found afterwards comes from this fishhook and not
    // from setting up the board.
    m_log.clear();
    tap(0, 0);
    const auto hits = hitTimes(before, 1.6f);
    EXPECT_TRUE(m_log.contains("getRandomSprites -- error!"));
    for (const auto& c : hitCells(hits, 7, 0, 0))
        EXPECT_NE(c.first, 6) << "a fish was hooked";
}

// Four fish are taken although only two needed ones exist, so the other two are filled up from the
// remaining plain fish.
TEST_F(PropsTest, MedicineBottleTakesTheNeededFishFirstAndEachCountsTwice) {
    ASSERT_NE(start(102), nullptr);
    // Colours 2..5 only; two element1 fish, which the target needs.
    place(1, 1, "element1");
    place(4, 5, "element1");
    place(6, 0, "compose2");
    const auto before = snapshot();
    m_audio->clearCalls();
    tap(6, 0);
    EXPECT_EQ(played(sound::ITEM_CLASS), 1);
    // Read straight after the tap, before the clock moves: the value is doubled when the fish are
    // chosen, not when they are taken.
    EXPECT_EQ(at(1, 1)->getValue(), 2);
    EXPECT_EQ(at(4, 5)->getValue(), 2);
    const auto hits = hitTimes(before, 3.0f);
    const Cells taken = hitCells(hits, 7, 6, 0);
    EXPECT_EQ(taken.size(), 4u);
    EXPECT_TRUE(taken.count({1, 1}));
    EXPECT_TRUE(taken.count({4, 5}));
    for (const auto& c : taken)
        EXPECT_EQ(before.at(cell(c.first, c.second))->getAttributes(), FLAG_BASIC);
    EXPECT_TRUE(settle());
    // Two element1 fish with a value of 2 each give 4.
    EXPECT_EQ(m_layer->collected["element1"], 4);
}

// The counterpart of the test above: here there are more needed fish than the bottle takes, so it
// stops at four and none of them may be another colour.
TEST_F(PropsTest, MedicineBottlePicksFourOfManyNeededFish) {
    ASSERT_NE(start(101), nullptr);
    place(6, 6, "compose2");
    const auto before = snapshot();
    tap(6, 6);
    const Cells taken = hitCells(hitTimes(before, 3.0f), 7, 6, 6);
    EXPECT_EQ(taken.size(), 4u);
    for (const auto& c : taken)
        EXPECT_EQ(before.at(cell(c.first, c.second))->getType(), "element1");
}

TEST_F(PropsTest, HatWithoutAComposeColourDoesNothing) {
    ASSERT_NE(start(101), nullptr);
    place(3, 3, "compose5");
    for (const char* compose : {"", "compose_universal"}) {
        SCOPED_TRACE(compose);
        m_layer->composeType = compose;
        std::vector<std::string> typesBefore = types();
        // The hat itself goes away, so its cell is masked in both lists and the rest of the board
        // must match exactly.
        typesBefore[cell(3, 3)] = "-";
        const auto before = snapshot();
        m_audio->clearCalls();
        tap(3, 3);
        EXPECT_EQ(played(sound::MAGIC_HAT), 1);
        // Two steps are enough for a change of colour to show on the board, as the next test
        // relies on, so an unwanted one would be seen here.
        step(2);
        std::vector<std::string> now = types();
        now[cell(3, 3)] = "-";
        EXPECT_EQ(now, typesBefore);
        const auto hits = hitTimes(before, 1.5f);
        EXPECT_EQ(hitCells(hits, 7, 3, 3), Cells{});
        EXPECT_TRUE(settle());
        // The tap used up the hat, so the second round needs a new one in the same cell.
        place(3, 3, "compose5");
        seconds(0.3f);
    }
}

TEST_F(PropsTest, HatTurnsThreeFishIntoTheComposeColourWithoutALine) {
    ASSERT_NE(start(101), nullptr);
    place(3, 3, "compose5");
    m_layer->composeType = "compose2";
    const auto before = snapshot();
    tap(3, 3);
    // Looks at the board before the new fish have appeared: they are already in their cells but
    // still hidden and marked unstable.
    step(2);
    std::vector<std::pair<int, int>> changed;
    for (const auto& c : before)
        if (c.first != cell(3, 3) && m_layer->pieces[static_cast<size_t>(c.first)] != c.second)
            changed.push_back({c.first / 7, c.first % 7});
    // Changed cells are found by comparing sprites, not types, because a turned fish is a new
    // sprite in the old one's place.
    ASSERT_EQ(changed.size(), 3u);
    for (const auto& c : changed) {
        MosaroSprite* fresh = at(c.first, c.second);
        EXPECT_EQ(fresh->getType(), "element2");
        EXPECT_EQ(fresh->getAttributes(), FLAG_BASIC);
        EXPECT_FALSE(fresh->isVisible());
        EXPECT_TRUE(fresh->getUnStableFlag());
        EXPECT_NE(before.at(cell(c.first, c.second))->getType(), "element2");
        // None of the new fish may complete a line, or the hat would set off a match by itself.
        EXPECT_FALSE(m_layer->getUtil()->checkSelfMatch(fresh));
    }
    EXPECT_TRUE(settle());
    for (const auto& c : changed) {
        EXPECT_TRUE(at(c.first, c.second)->isVisible());
        EXPECT_EQ(at(c.first, c.second)->getType(), "element2");
    }
    // The replaced fish were not collected.
    EXPECT_EQ(m_layer->collected["element1"], 0);
}

TEST_F(PropsTest, SpecialInsideABubbleDoesNotFire) {
    ASSERT_NE(start(101), nullptr);
    eng::RefPtr<MosaroSprite> special = place(3, 3, "compose1", FLAG_BUBBLE);
    const auto before = snapshot();
    m_audio->clearCalls();
    tap(3, 3);
    // The full snapshot is watched, the special's own cell included, for much longer than the 0.3
    // s a bomb takes to hit.
    EXPECT_TRUE(hitTimes(before, 1.0f).empty());
    EXPECT_EQ(played(sound::BOMB_EXPLODE), 0);
}

TEST_F(PropsTest, UnderTheTimeJumpASpecialPlaysOutAndTheBoardComesToRest) {
    ASSERT_NE(start(101), nullptr);
    placeRowCol(this, place(3, 3, "compose3"), ROWCOL_COLUMN);
    place(0, 0, "compose4");
    eng::Director::getInstance()->setTimeJump(true);
    tap(3, 3);
    EXPECT_TRUE(settle(0.3f, 10.0f));
    // The first special clears column 3 and leaves column 0 alone, so the fishhook is still at (0,
    // 0) once the board has come to rest.
    tap(0, 0);
    EXPECT_TRUE(settle(0.3f, 10.0f));
    // The director is shared, so the jump is switched off again and does not stay on for whatever
    // uses the clock next.
    eng::Director::getInstance()->setTimeJump(false);
    EXPECT_EQ(emptyBoardCells(), 0);
    // Entries may be null, so each piece is tested before its flag is read.
    for (const auto& piece : m_layer->pieces)
        EXPECT_FALSE(piece && piece->getUnStableFlag());
}

} // namespace
