// The board questions of GameLayerUtil on level 67's board (rows 0-2 alternate 2 and 3, row
// 3 is 1 1 4 2 5 4), with pieces put into cells where a case needs them.
#include "MatchTestSupport.h"

using matchtest::MatchTest;

namespace {

// Asks the board's rule object its questions directly: runs, swaps, hints, targets, stars, falls
// and shuffle lines. SetUp starts level 67 afresh for each test, and a test then overwrites single
// cells through place() and compares the answers with what the cells now hold. Changes stay until
// the test ends, so later expectations in a test build on the pieces, targets and counts set above
// them. Apart from the last test, which taps a piece and lets the board settle, the cases call the
// questions without stepping frames themselves.
class QueriesTest : public MatchTest {
  protected:
    void SetUp() override {
        MatchTest::SetUp();
        start(67, 0);
        // Read only after start, because it belongs to the layer that is playing the level. The
        // fixture borrows it and never deletes it.
        util = m_layer->getUtil();
    }
    // Row 5 (the bottom row) from the left.
    void bottomRow(const std::vector<std::string>& types, int32_t extra = 0) {
        // Columns past the end of the list keep their pieces, and every piece placed gets the same
        // extra flags.
        for (size_t c = 0; c < types.size(); ++c)
            place(5, static_cast<int>(c), types[c], extra);
    }
    GameLayerUtil* util = nullptr;
};

TEST_F(QueriesTest, ChainsFollowTheStartPiecesKind) {
    struct Case {
        std::vector<std::string> row;
        int startColumn;
        int length;
    } cases[] = {
        {{"element1", "element1", "bombelement1", "element3"}, 0, 3},
        {{"element1", "element1", "bombelement1", "element3"}, 2, 3},
        {{"bombelement1", "bombelement1", "bombelement2", "element3"}, 0, 2},
        {{"element4", "ice", "element4", "element3"}, 0, 1},
        {{"ice", "ice", "ice", "element3"}, 1, 1}, // only a basic piece starts a run
        {{"compose1", "element1", "element1", "element3"}, 1, 2},
        {{"element3", "element3", "element3", "element3"}, 2, 4}, // (5,4) is a 5
    };
    // Each row replaces columns 0 to 3 of the case before, while the 5 at (5,4) stays and ends
    // every run there. A bomb counts with fish of its own colour, so 1 1 bomb1 gives 3 from either
    // end, but bomb1 bomb1 bomb2 gives only 2.
    for (const Case& c : cases) {
        bottomRow(c.row);
        GameLayerUtil::Chain chain;
        EXPECT_EQ(util->getHorizontalChain(at(5, c.startColumn), chain), c.length)
            << c.row[0] << " " << c.row[2];
        EXPECT_EQ(chain.front(), at(5, c.startColumn));
        // The columns above never decide this: at most two match, as with the 4s at (5,0) and
        // (4,0) in the fourth case, so the row's length alone gives the answer.
        EXPECT_EQ(util->checkSelfMatch(at(5, c.startColumn)), c.length >= 3);
    }
    EXPECT_FALSE(util->checkSelfMatch(nullptr));
}

TEST_F(QueriesTest, BubbleCoveredFishCountInTheirLine) {
    bottomRow({"element2", "element2", "element2"});
    place(5, 1, "element2", FLAG_BUBBLE);
    GameLayerUtil::Chain chain;
    EXPECT_EQ(util->getHorizontalChain(at(5, 0), chain), 3);
}

TEST_F(QueriesTest, TShapeGivesBothChainsThroughTheCrossing) {
    for (int c = 0; c < 3; ++c)
        place(5, c, "element1");
    place(4, 1, "element1"); // (3,1) is a 1 already
    GameLayerUtil::Chain h, v;
    EXPECT_EQ(util->getHorizontalChain(at(5, 1), h), 3);
    // Row 5 is the bottom, so walking down adds nothing. The run goes up over (4,1) and (3,1) and
    // ends at the 3 in (2,1).
    EXPECT_EQ(util->getVerticalChain(at(5, 1), v), 3);
    // Walks down first, then up.
    EXPECT_EQ(v[1], at(4, 1));
    EXPECT_EQ(v[2], at(3, 1));
}

TEST_F(QueriesTest, SwapQuestionsLeaveTheMatrixAsItWas) {
    const std::vector<std::string> before = types();
    MosaroSprite* fish = at(4, 2);
    MosaroSprite* up = at(3, 2);
    // The 1 from (4,2) would land beside the two 1s of row 3, making 1 1 1.
    EXPECT_TRUE(util->checkSwapMatch(fish, up));
    EXPECT_FALSE(util->checkSwapMatch(at(5, 0), at(5, 1)));
    EXPECT_EQ(types(), before);
    EXPECT_EQ(fish->getRow(), 4);

    MosaroSprite* ice = place(0, 0, "ice");
    EXPECT_FALSE(util->swapInMatrix(ice, at(0, 1)));
    EXPECT_FALSE(util->swapInMatrix(at(0, 1), nullptr));
    EXPECT_EQ(at(0, 0), ice);

    // The piece's own line counts; the last working neighbour (left, right, up, down) wins.
    MosaroSprite* a = nullptr;
    MosaroSprite* b = nullptr;
    EXPECT_TRUE(util->match3Enable(fish, a, b));
    EXPECT_EQ(a, fish);
    EXPECT_EQ(b, up);
    EXPECT_FALSE(util->match3Enable(up, a, b)); // the 4 makes no line of its own by moving down
    // The pointer still held the fish from the successful call, so a failed search has to clear
    // it.
    EXPECT_EQ(a, nullptr);
    // Types are listed row by row, six to a row, so index 5 is cell (0,5).
    EXPECT_EQ(types()[5], "element3");
}

TEST_F(QueriesTest, HintSearchPrefersSwapsThatCompose) {
    MosaroSprite* a = nullptr;
    MosaroSprite* b = nullptr;
    ASSERT_TRUE(util->isMatch3Enable(a, b));
    EXPECT_EQ(a, at(0, 1)); // the first piece in cell order with a line of its own
    // The 3 at (0,1) could still line up and comes first in cell order, yet a pending compose type
    // puts its own colour ahead of that order.
    m_layer->composeType = "compose1";
    ASSERT_TRUE(util->isMatch3Enable(a, b));
    EXPECT_EQ(a, at(4, 2)); // the only fish of colour 1 that can line up
    EXPECT_EQ(b, at(3, 2));
}

TEST_F(QueriesTest, TargetsStarsAndTheIceShare) {
    MosaroMap* map = m_layer->getMosaroMap();
    map->targets = {{"element2", 5}, {"ice", 2}};
    m_layer->collected.clear();
    EXPECT_FALSE(util->isTargetFinished());
    m_layer->collected["element2"] = 5;
    EXPECT_FALSE(util->isTargetFinished()); // "ice" has no entry yet
    m_layer->collected["ice"] = 2;
    EXPECT_TRUE(util->isTargetFinished());
    // A target of -1 can never be met: even 100 collected leaves the level unfinished.
    map->targets["zerg"] = -1;
    m_layer->collected["zerg"] = 100;
    EXPECT_FALSE(util->isTargetFinished());

    EXPECT_TRUE(util->isTargetSprite(at(0, 0)));  // element2
    EXPECT_FALSE(util->isTargetSprite(at(0, 1))); // element3
    EXPECT_TRUE(util->isCollectFull(at(0, 0)));
    // A type with no target at all counts as full, so only a target still short of its number
    // answers false.
    EXPECT_TRUE(util->isCollectFull(at(0, 1)));
    m_layer->collected["element2"] = 4;
    EXPECT_FALSE(util->isCollectFull(at(0, 0)));
    // Targets go by the exact type: a bomb of colour 2 is not an "element2".
    EXPECT_FALSE(util->isTargetSprite(place(0, 2, "bombelement2", 0, 3)));
    // "element0" stands for fish of any colour, so the 3 that was no target above becomes one.
    map->targets["element0"] = 9;
    EXPECT_TRUE(util->isTargetSprite(at(0, 1)));

    // Star scores 400, 100, 300, 200 of level 61 are sorted; here 100 200 300 400 too.
    const std::pair<int, int> stars[] = {{99, 0},  {100, 1}, {199, 1}, {200, 2},
                                         {299, 2}, {300, 3}, {5000, 3}};
    // Each threshold is inclusive, 99 giving no star and 100 the first, and passing the fourth
    // score still gives 3.
    for (const auto& s : stars)
        EXPECT_EQ(util->getStarsByScore(s.first), s.second) << s.first;

    EXPECT_FLOAT_EQ(util->getBossLevelIceCoef(), 0.0f);
    for (int c = 0; c < 6; ++c)
        place(0, c, "ice");
    // The share is ice against the other pieces, not against the whole board: 6 over 36 - 6.
    EXPECT_FLOAT_EQ(util->getBossLevelIceCoef(), 6.0f / 30.0f);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            place(r, c, "shell");
    // Shells count as ice too. With all 36 cells covered there is nothing left to divide by, and
    // the answer is a fixed 100.
    EXPECT_FLOAT_EQ(util->getBossLevelIceCoef(), 100.0f);
    for (int level : {29, 30, 31, 50, 70, 90, 91})
        EXPECT_EQ(GameLayerUtil::isBossLevel(level), level % 20 == 10 && level >= 30) << level;
}

TEST_F(QueriesTest, NeighbourRulesOfTheObstacles) {
    const struct {
        const char* type;
        // The two answers are separate: "ice2" does not react to a line beside it at all, yet
        // still answers true to the second question.
        bool removeable, needsPlayer;
    } cases[] = {{"ice", true, false},
                 {"shell", true, true},
                 {"minifishtank", true, false},
                 {"eatpropmonster", true, true},
                 {"ice2", false, true},
                 {"element1", false, true},
                 {"ice2magicterrain", false, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(GameLayerUtil::isNeighborRemoveable(c.type), c.removeable) << c.type;
        EXPECT_EQ(GameLayerUtil::isNeedPlayerMatch(c.type), c.needsPlayer) << c.type;
        // A piece of the type gets the same answers.
        eng::RefPtr<MosaroSprite> piece(
            MosaroSprite::node({c.type, MosaroMap::getAttrMaskBit(c.type)}, 0, 0, 4, ROWCOL_NONE));
        ASSERT_TRUE(piece) << c.type;
        EXPECT_EQ(GameLayerUtil::isNeighborRemoveable(*piece), c.removeable) << c.type;
        EXPECT_EQ(GameLayerUtil::isNeedPlayerMatch(*piece), c.needsPlayer) << c.type;
    }
}

// Marking a basic piece marks each neighbour, in all four directions, that breaks beside a
// removal, those that wait for a player's match only when the piece was matched by the player.
TEST_F(QueriesTest, MarkingAPieceBreaksTheNeighboursThatBreakBesideIt) {
    const struct {
        const char* type;
        bool removeable, needsPlayer;
    } cases[] = {{"ice", true, false},           {"shell", true, true},    {"minifishtank", true, false},
                 {"eatpropmonster", true, true}, {"ice2", false, true},    {"element1", false, true},
                 {"element2", false, true},      {"bombelement2", false, true}};
    const int steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& c : cases) {
        for (const bool byPlayer : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.type << (byPlayer ? " by the player" : ""));
            MosaroSprite* centre = place(4, 2, "element1");
            centre->setPlayerMatchFlag(byPlayer);
            MosaroSprite* around[4];
            for (int k = 0; k < 4; ++k) around[k] = place(4 + steps[k][0], 2 + steps[k][1], c.type);
            m_layer->markSpriteNeedRemove(centre);
            EXPECT_TRUE(centre->getIsNeedRemove());
            for (MosaroSprite* neighbour : around)
                EXPECT_EQ(neighbour->getIsNeedRemove(), c.removeable && (byPlayer || !c.needsPlayer));
        }
    }
}

TEST_F(QueriesTest, FallQuestionsOfACell) {
    for (int c = 0; c < 6; ++c)
        place(1, c, "ice");
    // The node tree and the matrix are separate, so a cell is emptied by detaching the piece and
    // then clearing its slot.
    m_layer->pieces[m_layer->cellIndex(2, 1)]->removeFromParent();
    m_layer->pieces[m_layer->cellIndex(2, 1)] = nullptr;
    m_layer->pieces[m_layer->cellIndex(0, 3)]->removeFromParent();
    m_layer->pieces[m_layer->cellIndex(0, 3)] = nullptr;
    EXPECT_TRUE(util->isDynamicBlankGrid(1, 1));
    EXPECT_FALSE(util->isDynamicBlankGrid(2, 1)); // empty
    EXPECT_FALSE(util->isDynamicBlankGrid(2, 2)); // a fish
    EXPECT_TRUE(util->isNoDrop(3, 1));            // (2,1) empty, then ice
    EXPECT_FALSE(util->isNoDrop(3, 2));           // a fish above
    EXPECT_FALSE(util->isNoDrop(1, 3));           // an open top cell above
    EXPECT_FALSE(util->isNoDrop(0, 0));
    EXPECT_FALSE(util->isNotDeathCorner(2, 1)); // the whole row 1 is frozen
    EXPECT_TRUE(util->isNotDeathCorner(0, 3));

    m_layer->dropClaims.clear();
    // A step reads as from row, from column, to row, to column. The first to ask claims the target
    // cell: (2,0) takes (3,1), so (2,2) is refused there but may take (3,3). The refused step
    // leaves no claim, hence two at the end.
    EXPECT_FALSE(util->checkAcrossOccupied({2, 0, 3, 1}));
    EXPECT_FALSE(util->checkAcrossOccupied({2, 0, 3, 1})); // the same step asked again
    EXPECT_TRUE(util->checkAcrossOccupied({2, 2, 3, 1}));
    EXPECT_FALSE(util->checkAcrossOccupied({2, 2, 3, 3}));
    EXPECT_EQ(m_layer->dropClaims.size(), 2u);
}

TEST_F(QueriesTest, ShuffleLinesOfPlainFish) {
    place(3, 4, "element5", FLAG_MAGICTERRAIN);
    place(3, 1, "element1", FLAG_BUBBLE);
    std::vector<GRID> cells;
    util->getShuffleChainH(at(3, 3), cells);
    // The walk goes right from the start first, then left, and stops before the bubble at (3,1).
    // The next question hands the same cells back ordered from the left.
    EXPECT_EQ(cells, (std::vector<GRID>{{3, 3}, {3, 4}, {3, 5}, {3, 2}}));
    EXPECT_TRUE(util->canMatch3ShufflePos(at(3, 3), cells));
    EXPECT_EQ(cells, (std::vector<GRID>{{3, 2}, {3, 3}, {3, 4}, {3, 5}}));
    util->getShuffleChainH(at(3, 2), cells); // stops at the bubble-covered fish
    EXPECT_EQ(cells, (std::vector<GRID>{{3, 2}, {3, 3}, {3, 4}, {3, 5}}));
    util->getShuffleChainV(at(3, 1), cells); // the start cell is its own; only the others are asked
    EXPECT_EQ(cells.size(), 6u);
    EXPECT_TRUE(util->canMatch3ShufflePos(at(0, 0), cells)); // column 0 from row 0 down to row 5
    EXPECT_EQ(cells.size(), 6u);
    for (int r = 0; r < 6; ++r)
        place(r, 0, "ice");
    for (int c = 0; c < 6; ++c)
        place(2, c, "ice");
    for (int r = 0; r < 6; ++r)
        place(r, 3, "ice");
    // The ice leaves (1,1) only two cells each way, columns 1 and 2 in its row and rows 0 and 1 in
    // its column, one short of a line.
    EXPECT_FALSE(util->canMatch3ShufflePos(at(1, 1), cells));
    util->getShuffleChainV(nullptr, cells);
    EXPECT_TRUE(m_log.contains("error! -- GameLayer::getShuffleChainV"));
}

TEST_F(QueriesTest, TappedUniversalArmsEveryColour) {
    seconds(0.5f);
    // The reference keeps the piece alive after it leaves the board, so its parent can still be
    // read at the end.
    eng::RefPtr<MosaroSprite> universal = place(0, 0, "universal");
    tap(0, 0);
    EXPECT_EQ(m_layer->composeType, "compose_universal");
    EXPECT_EQ(m_layer->composeBaseType, "compose_universal");
    EXPECT_TRUE(universal->getIsNeedRemove());
    ASSERT_TRUE(settle());
    EXPECT_EQ(universal->getParent(), nullptr);
    EXPECT_EQ(m_layer->score, 0);
}

} // namespace
