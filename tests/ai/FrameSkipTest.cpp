// The frame passes over the board's cells (removals, the line scan, the gravity pass's full
// board, the automatic player's still-frame test) skip the cells while the board's
// generation says nothing they read changed. These tests play whole games with every skip
// checked against the full pass, and change the board in each way the game can to see the
// generations move.
#include "AITestSupport.h"

#include "JellySprite.h"

#include <functional>
#include <utility>

using aitest::AITest;

namespace {

class FrameSkipTest : public AITest {
  protected:
    const AIParamInfo& record(int level) { return m_layer->aiParams.at(level); }
    // The board revision's counts of marked, busy and jelly cells are those of the layer's
    // cells (the only board alive): no change of a cell or of a piece's marks went uncounted.
    void expectCellCountsExact() {
        int64_t marked = 0, busy = 0, jellies = 0;
        for (const auto& cell : m_layer->pieces)
            if (cell) {
                marked += cell->getIsNeedRemove();
                busy += cell->getUnStableFlag();
            }
        for (const auto& cell : m_layer->jellies)
            if (cell) {
                ++jellies;
                marked += cell->getIsNeedRemove();
            }
        EXPECT_EQ(BoardRevision::markedCells(), marked);
        EXPECT_EQ(BoardRevision::busyCells(), busy);
        EXPECT_EQ(BoardRevision::jellyCells(), jellies);
    }
    void useShippedLevels() {
        eng::FileUtils::getInstance().setSearchPaths({std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
        ParamInfoLoader::getInstance().init();
    }
};

// Series through AILoop and one play frame by frame at 60 fps (the player's game, every
// animation taking its time), each with every skip checked: no skip may ever differ from the
// full pass, and checking changes nothing of the outcome.
TEST_F(FrameSkipTest, SkippedPassesAgreeWithFullPassesThroughWholeGames) {
    struct Case {
        int level;
        bool shipped;
        const char* what;
    };
    const Case cases[] = {
        {3, false, "random fish, ice, shell"},
        {6, false, "bubbles, a fish tank, bombs from the refill"},
        {5, true, "jellies"},
        {15, true, "zergs and doors on jellies"},
        {21, true, "eat-prop monsters"},
        {24, true, "bombs and fish tanks"},
        {25, true, "the level of the benchmark"},
        {30, true, "the first boss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ": " << c.what);
        if (c.shipped) useShippedLevels();
        AIParamInfo runs[2];
        uint64_t hashes[2] = {0, 0};
        for (int run = 0; run < 2; ++run) {
            eng::Director::getInstance()->reset();
            srand48(31);
            ASSERT_TRUE(start(c.level, 3));
            m_layer->verifySkips = run == 1;
            m_layer->AILoop();
            runs[run] = record(c.level);
            hashes[run] = boardHash();
            if (run == 1) {
                EXPECT_GT(m_layer->skipChecks, 100);
                EXPECT_EQ(m_layer->skipMismatches, 0);
            }
            expectCellCountsExact();
        }
        EXPECT_EQ(runs[1].nTotalNum, 3);
        EXPECT_EQ(runs[1].scoreSum, runs[0].scoreSum);
        EXPECT_EQ(runs[1].movesUsedSum, runs[0].movesUsedSum);
        EXPECT_EQ(runs[1].nWonAny, runs[0].nWonAny);
        EXPECT_EQ(hashes[1], hashes[0]);

        eng::Director::getInstance()->reset();
        srand48(31);
        ASSERT_TRUE(start(c.level, 1));
        m_layer->verifySkips = true;
        int frames = 0;
        for (; frames < 100000; ++frames) {
            step();
            if (m_layer->gameState == GameLayer::STATE_BONUS || m_layer->gameState == GameLayer::STATE_ENDED) break;
            if (m_layer->isAIIdle()) m_layer->getAI()->updateAIOperation();
        }
        EXPECT_LT(frames, 100000);
        EXPECT_GT(m_layer->skipChecks, frames / 4);
        EXPECT_EQ(m_layer->skipMismatches, 0);
        expectCellCountsExact();
    }
}

// Each way a piece or jelly changes what a pass reads moves the board's generation; a busy
// flag moves only the board generation, not the cells generation the line scan keeps; a
// setter given the value a field already has moves neither. The counts of marked and busy
// cells follow every change.
TEST_F(FrameSkipTest, EveryChangeOfTheCellsMovesTheGenerations) {
    useShippedLevels();
    struct Case {
        const char* what;
        std::function<void(GameLayer&)> change;
        bool cells;  // the cells generation moves
        bool board;  // the board generation moves
    };
    auto pieceAt = [](GameLayer& layer, int row, int column) { return layer.pieceAt(row, column); };
    auto jellyCell = [](GameLayer& layer) {
        for (size_t i = 0; i < layer.jellies.size(); ++i)
            if (layer.jellies[i]) return i;
        return layer.jellies.size();
    };
    const Case cases[] = {
        {"nothing", [](GameLayer&) {}, false, false},
        {"a piece turns busy", [&](GameLayer& l) { pieceAt(l, 4, 4)->setUnStableFlag(true); }, false, true},
        {"a still piece is told it is still", [&](GameLayer& l) { pieceAt(l, 4, 4)->setUnStableFlag(false); }, false,
         false},
        {"a piece is marked", [&](GameLayer& l) { pieceAt(l, 4, 4)->setIsNeedRemove(true); }, true, true},
        {"an unmarked piece is told it is unmarked", [&](GameLayer& l) { pieceAt(l, 4, 4)->setIsNeedRemove(false); },
         false, false},
        {"a piece's row changes", [&](GameLayer& l) { pieceAt(l, 4, 4)->setRow(5); }, true, true},
        {"a piece's column changes", [&](GameLayer& l) { pieceAt(l, 4, 4)->setColumn(3); }, true, true},
        {"a piece gains a bubble", [&](GameLayer& l) { pieceAt(l, 4, 4)->addAttribute(FLAG_BUBBLE); }, true, true},
        {"a piece loses its kind bits", [&](GameLayer& l) { pieceAt(l, 4, 4)->removeAttribute(FLAG_BASIC); }, true,
         true},
        {"a piece leaves its cell", [](GameLayer& l) { l.pieces[l.cellIndex(4, 4)] = nullptr; }, true, true},
        {"two pieces exchange cells",
         [](GameLayer& l) { std::swap(l.pieces[l.cellIndex(4, 4)], l.pieces[l.cellIndex(4, 5)]); }, true, true},
        {"a new piece takes a cell",
         [](GameLayer& l) {
             MosaroSprite* fresh = MosaroSprite::node({"element1", MosaroMap::getAttrMaskBit("element1")}, 4, 4, 4,
                                                      ROWCOL_NONE);
             l.boardNode->addChild(fresh, 1);
             l.pieces[l.cellIndex(4, 4)] = fresh;
         },
         true, true},
        {"a jelly is marked", [&](GameLayer& l) { l.jellies[jellyCell(l)]->setIsNeedRemove(true); }, true, true},
        {"a jelly leaves its cell", [&](GameLayer& l) { l.jellies[jellyCell(l)] = nullptr; }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Director::getInstance()->reset();
        srand48(5);
        ASSERT_TRUE(start(5, 1));  // jellies in the middle of the board
        ASSERT_TRUE(untilIdle());
        ASSERT_LT(jellyCell(*m_layer), m_layer->jellies.size());
        ASSERT_NE(at(4, 4), nullptr);
        ASSERT_NE(at(4, 5), nullptr);
        ASSERT_FALSE(at(4, 4)->getUnStableFlag());
        const uint64_t cells = m_layer->cellsGeneration(), board = m_layer->boardGeneration();
        EXPECT_EQ(m_layer->cellsGeneration(), cells) << "asking again is no change";
        c.change(*m_layer);
        EXPECT_EQ(m_layer->cellsGeneration() != cells, c.cells);
        EXPECT_EQ(m_layer->boardGeneration() != board, c.board);
        expectCellCountsExact();
    }
}

// With a second board alive the counts of marked and busy cells are shared: each board's
// summary still tells what its own cells hold.
TEST_F(FrameSkipTest, EachOfTwoBoardsSummarisesItsOwnCells) {
    useShippedLevels();
    srand48(5);
    ASSERT_TRUE(start(5, 1));
    ASSERT_TRUE(untilIdle());
    auto ownCells = [](const GameLayer& layer) {
        std::pair<bool, bool> markedBusy(false, false);
        for (const auto& cell : layer.pieces)
            if (cell) {
                markedBusy.first |= cell->getIsNeedRemove();
                markedBusy.second |= cell->getUnStableFlag();
            }
        for (const auto& cell : layer.jellies)
            if (cell) markedBusy.first |= cell->getIsNeedRemove();
        return markedBusy;
    };
    auto expectOwn = [&](GameLayer& layer) {
        const GameLayer::CellsSummary& summary = layer.cellsSummary();
        const std::pair<bool, bool> own = ownCells(layer);
        EXPECT_EQ(summary.marked, own.first);
        EXPECT_EQ(summary.busy, own.second);
    };
    eng::RefPtr<GameLayer> first(m_layer);
    eng::RefPtr<GameLayer> second(GameLayer::create(5, false));
    ASSERT_TRUE(second);
    struct Case {
        const char* what;
        bool mark, busy;  // a piece of the first board marked, another made busy
        bool jelly;       // a jelly of the first board marked
    };
    const Case cases[] = {
        {"nothing", false, false, false}, {"a mark", true, false, false}, {"a busy piece", false, true, false},
        {"both", true, true, false},      {"a marked jelly", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MosaroSprite* marked = first->pieceAt(4, 4);
        MosaroSprite* busy = first->pieceAt(7, 7);
        JellySprite* jelly = nullptr;
        for (const auto& cell : first->jellies)
            if (cell) jelly = cell.get();
        ASSERT_TRUE(marked && busy && jelly);
        marked->setIsNeedRemove(c.mark);
        busy->setUnStableFlag(c.busy);
        jelly->setIsNeedRemove(c.jelly);
        expectOwn(*first);
        expectOwn(*second);
        // The second board's own marks and busy pieces are not the first's.
        for (const auto& cell : second->pieces)
            if (cell) cell->setIsNeedRemove(true);
        expectOwn(*first);
        expectOwn(*second);
        for (const auto& cell : second->pieces)
            if (cell) cell->setIsNeedRemove(false);
    }
}

} // namespace
