// Filling a game layer from its map: pieces, overlays, the two mazes, the starting-line
// replacement and the piece lists.
#include "BoardTestSupport.h"

#include "BoardNode.h"
#include "JellySprite.h"
#include "MagicTerrainSprite.h"
#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "gamelayer/GameLayerUtil.h"

#include "base/RefPtr.h"

using boardtest::BoardTest;

namespace {

// Opens a GameLayer for a numbered level and inspects the state that filling leaves behind, before
// any move is made. Cells are (row, column) with row 0 at the top, and the per-cell arrays for
// pieces, jellies, terrains and the two mazes run row by row. The lists of bombs, zergs, doors and
// the like refer to pieces that also stand on the board, so the tests look up both and compare
// them. Levels in the 900s are checked against exact cells, while levels 1 to 10 are checked by
// general rules and a few fixed cells.
class BoardFillTest : public BoardTest {
protected:
    // A fatal assertion needs a function returning void, so a failed creation is only recorded
    // here. Callers must therefore assert the result themselves before using it.
    eng::RefPtr<GameLayer> open(int level) {
        eng::RefPtr<GameLayer> layer = GameLayer::create(level, false);
        EXPECT_TRUE(layer);
        return layer;
    }
};

TEST_F(BoardFillTest, BlankCellsStayEmptyAndMarkBothMazes) {
    eng::RefPtr<GameLayer> layer = open(906);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->rows, 4);
    ASSERT_EQ(layer->columns, 5);
    // Blank cells: (0,0), (1,2), (2,3), whatever the element layer names there.
    const std::vector<unsigned char> maze = {
        1, 0, 0, 0, 0,  //
        0, 0, 1, 0, 0,  //
        0, 0, 0, 1, 0,  //
        0, 0, 0, 0, 0,  //
    };
    // With five columns the blank cells (0,0), (1,2) and (2,3) are the entries 0, 7 and 13.
    EXPECT_EQ(layer->maze, maze);
    // The zergs' grid adds the cells they cannot step on: the bubble at (2,1), the ice at
    // (3,1) and the jelly at (3,3).
    const std::vector<unsigned char> walk = {
        1, 0, 0, 0, 0,  //
        0, 0, 1, 0, 0,  //
        0, 1, 0, 1, 0,  //
        0, 1, 0, 1, 0,  //
    };
    // Blank cells stay closed here too. The three added ones are the entries 11, 16 and 18, all of
    // which hold a piece.
    EXPECT_EQ(layer->pathMaze, walk);
    // Checks both directions: no piece on a blank cell and no gap anywhere else. Only maze can
    // serve here, since pathMaze also closes occupied cells.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(layer->pieces[i] == nullptr, maze[i] == 1) << i;
}

TEST_F(BoardFillTest, PiecesSitOnTheirCellsWithTheirLayersFlags) {
    eng::RefPtr<GameLayer> layer = open(906);
    ASSERT_TRUE(layer);
    struct Case {
        int row, column;
        const char* type;
        int32_t attributes;
    };
    // Bubble and jelly are added to FLAG_BASIC, whereas ice carries its own flag without it. The
    // flags are compared for equality below, so a stray extra one fails as well.
    const Case cases[] = {
        {0, 1, "element1", FLAG_BASIC},
        {1, 0, "element2", FLAG_BASIC},
        {2, 1, "element4", FLAG_BASIC | FLAG_BUBBLE},
        {3, 1, "ice", FLAG_ICE},
        {3, 3, "element1", FLAG_BASIC | FLAG_JELLY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        MosaroSprite* piece = layer->pieceAt(c.row, c.column);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->getType(), c.type);
        EXPECT_EQ(piece->getAttributes(), c.attributes);
        EXPECT_EQ(piece->getRow(), c.row);
        EXPECT_EQ(piece->getColumn(), c.column);
        // The centre of a 128-unit cell, with y growing upwards over four rows: (3,3) gives x =
        // 384 + 64 = 448 and y = 128 - 64 = 64.
        EXPECT_EQ(piece->getPosition(), eng::Vec2(128.0f * c.column + 64, 128.0f * (4 - c.row) - 64));
        EXPECT_EQ(piece->getParent(), layer->boardNode.get());
        EXPECT_EQ(piece->getZOrder(), 1);
        EXPECT_EQ(piece->getBubbleSprite() != nullptr, (c.attributes & FLAG_BUBBLE) != 0);
    }
    // The random cell drew one of the table's types.
    const std::string drawn = layer->pieceAt(2, 4)->getType();
    // The draw differs between runs, so only membership can be checked, and this cell is left out
    // of the table above.
    EXPECT_TRUE(drawn == "element1" || drawn == "element2" || drawn == "element3" || drawn == "element4") << drawn;

    // The jelly overlay of (3,3), and no other.
    for (int i = 0; i < 20; ++i) {
        // The overlay is an object apart from the piece, stored under the same cell index; (3,3)
        // is entry 18.
        JellySprite* jelly = layer->jellies[i].get();
        if (i != layer->cellIndex(3, 3)) {
            EXPECT_EQ(jelly, nullptr) << i;
            continue;
        }
        ASSERT_NE(jelly, nullptr);
        EXPECT_EQ(jelly->getRow(), 3);
        EXPECT_EQ(jelly->getColumn(), 3);
        EXPECT_FALSE(jelly->getIsNeedRemove());
        EXPECT_EQ(jelly->getPosition(), layer->cellPosition(3, 3));
        EXPECT_EQ(jelly->getParent(), layer->boardNode.get());
    }
}

TEST_F(BoardFillTest, StartingLinesAreReplacedKeepingBubbleAndJelly) {
    // Row 0 starts element1 x3 (a bubble on the first), row 2 element2 x3 (jelly under
    // the first); each line loses its first piece to another colour.
    eng::RefPtr<GameLayer> layer = open(907);
    ASSERT_TRUE(layer);
    GameLayerUtil* util = layer->getUtil();
    // Looks at the whole board and not just the two changed rows, because a replacement could
    // complete a new line with other neighbours. It also requires a piece in every cell of this
    // level.
    for (const auto& piece : layer->pieces) {
        ASSERT_TRUE(piece);
        EXPECT_FALSE(util->checkSelfMatch(piece.get())) << piece->getRow() << "," << piece->getColumn();
    }
    MosaroSprite* bubbled = layer->pieceAt(0, 0);
    // Which type comes instead is left open; only the old one is ruled out.
    EXPECT_NE(bubbled->getType(), "element1");
    // The flags have to move to the new piece, and the bubble sprite with them, or the cell would
    // lose its bubble.
    EXPECT_EQ(bubbled->getAttributes(), FLAG_BASIC | FLAG_BUBBLE);
    ASSERT_NE(bubbled->getBubbleSprite(), nullptr);
    EXPECT_EQ(bubbled->getPosition(), layer->cellPosition(0, 0));
    EXPECT_EQ(bubbled->getParent(), layer->boardNode.get());

    MosaroSprite* jellied = layer->pieceAt(2, 0);
    EXPECT_NE(jellied->getType(), "element2");
    EXPECT_EQ(jellied->getAttributes(), FLAG_BASIC | FLAG_JELLY);
    // The jelly lives in two places, as a flag on the piece and as an overlay in the layer, and
    // both must outlast the replacement.
    EXPECT_NE(layer->jellies[layer->cellIndex(2, 0)], nullptr);

    // The rest of the fixed board is untouched.
    EXPECT_EQ(layer->pieceAt(0, 1)->getType(), "element1");
    EXPECT_EQ(layer->pieceAt(0, 2)->getType(), "element1");
    EXPECT_EQ(layer->pieceAt(2, 1)->getType(), "element2");
    // The replaced pieces left the board node: one piece per cell is all it holds.
    int onBoard = 0;
    // The board node also parents jelly overlays, so the cast counts pieces only. A replaced piece
    // still attached would make the total 21.
    for (const auto& child : layer->boardNode->getChildren()) onBoard += dynamic_cast<MosaroSprite*>(child.get()) != nullptr;
    EXPECT_EQ(onBoard, 20);
}

TEST_F(BoardFillTest, BombCellsFillTheBombListInBoardOrder) {
    eng::RefPtr<GameLayer> layer = open(903);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->bombs.size(), 4u);
    // All four bombs are in row 0, so the list index equals the column when the list follows board
    // order.
    for (int column = 0; column < 4; ++column) {
        MosaroSprite* bomb = layer->bombs[column].get();
        EXPECT_EQ(bomb, layer->pieceAt(0, column));
        EXPECT_TRUE(bomb->isBomb());
        EXPECT_EQ(bomb->getAttributes(), FLAG_BASIC | FLAG_BOMB);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; the rest of the type is left open.
        EXPECT_EQ(bomb->getType().rfind("bombelement", 0), 0u) << bomb->getType();
        EXPECT_EQ(bomb->bombCount, 5);  // "bombtime" 5,5
        EXPECT_FALSE(bomb->isFull());
    }
}

TEST_F(BoardFillTest, ShippedLevelsStartWithoutLinesAndWithEveryCellFilled) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        eng::RefPtr<GameLayer> layer = open(level);
        ASSERT_TRUE(layer);
        // The remaining moves start at the map's count, and initialMoves keeps the same number.
        EXPECT_EQ(layer->restMove, layer->getMosaroMap()->getMoveCount());
        EXPECT_EQ(layer->initialMoves, layer->restMove);
        for (int row = 0; row < layer->rows; ++row) {
            for (int column = 0; column < layer->columns; ++column) {
                MosaroSprite* piece = layer->pieceAt(row, column);
                // Fails both for a piece on a blank cell and for a playable cell left empty.
                EXPECT_EQ(piece == nullptr, layer->getMosaroMap()->isBlankGrid(row, column));
                if (piece) {
                    EXPECT_FALSE(layer->getUtil()->checkSelfMatch(piece));
                }
            }
        }
    }
}

TEST_F(BoardFillTest, TutorialBoardsKeepTheirFixedFish) {
    // The first swaps the tutorials of levels 1, 2 and 8 ask for rely on these fish.
    struct Case {
        int level, row, column;
        const char* type;
    };
    // In level 1, for example, the fish at (1,0) and (1,1) need a third at (1,2), which swapping
    // the one at (0,2) downwards supplies. Likewise (4,4) moves up between (3,3) and (3,5).
    const Case cases[] = {
        {1, 0, 2, "element1"}, {1, 1, 0, "element1"}, {1, 1, 1, "element1"}, {1, 4, 4, "element1"},
        {1, 3, 3, "element1"}, {1, 3, 5, "element1"}, {2, 0, 1, "element2"}, {2, 2, 1, "element2"},
        {2, 3, 1, "element2"}, {2, 1, 4, "element4"}, {8, 0, 4, "element2"}, {8, 1, 2, "element2"},
        {8, 3, 3, "element2"}, {8, 3, 6, "element2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << ": " << c.row << "," << c.column);
        // The level is built anew for every row of the table, so level 1 is filled six times and
        // its fixed fish must come out alike each time.
        eng::RefPtr<GameLayer> layer = open(c.level);
        ASSERT_TRUE(layer);
        ASSERT_NE(layer->pieceAt(c.row, c.column), nullptr);
        EXPECT_EQ(layer->pieceAt(c.row, c.column)->getType(), c.type);
    }
}

TEST_F(BoardFillTest, MonstersDoorsTanksSpawnCellsAndTerrainAreRecorded) {
    eng::RefPtr<GameLayer> layer = open(916);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->zergPositions.size(), 2u);
    // In board order, which the spawn list must follow too.
    const GRID spawns[2] = {{0, 0}, {1, 2}};
    for (int i = 0; i < 2; ++i) {
        const ZERGPOSPARAM& spawn = layer->zergPositions[i];
        EXPECT_TRUE(spawn.enabled);
        EXPECT_EQ(GRID(spawn.row, spawn.col), spawns[i]);
        EXPECT_EQ(spawn.maxZergs, 2);  // the map's "zergpos"
        EXPECT_EQ(spawn.countDown, ZERGPOSPARAM::MAXREFRESHTIMES);
    }
    using List = GameLayer::PieceList;
    // The lists are compared as a whole, so a surplus entry or a different order fails: the door
    // at (1,0) has to precede the one at (2,3).
    EXPECT_EQ(layer->zergs, (List{layer->pieceAt(0, 1)}));
    EXPECT_EQ(layer->doors, (List{layer->pieceAt(1, 0), layer->pieceAt(2, 3)}));
    EXPECT_EQ(layer->fishTanks, (List{layer->pieceAt(1, 3)}));
    EXPECT_EQ(layer->eatPropMonsters, (List{layer->pieceAt(2, 1)}));
    EXPECT_EQ(layer->pieceAt(2, 1)->getZOrder(), 2);  // monsters above the other pieces
    EXPECT_EQ(layer->pieceAt(1, 0)->getZOrder(), 1);

    // Magic terrain from the meta layer (0,3) and from the status layer (2,0).
    for (const GRID& cell : {GRID(0, 3), GRID(2, 0)}) {
        MagicTerrainSprite* terrain = layer->terrains[layer->cellIndex(cell.row, cell.column)].get();
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(GRID(terrain->getRow(), terrain->getColumn()), cell);
        EXPECT_EQ(terrain->getPosition(), layer->cellPosition(cell.row, cell.column));
        // Tests the single bit, since the piece on the terrain has other flags of its own.
        EXPECT_TRUE(layer->pieceAt(cell.row, cell.column)->getAttributes() & FLAG_MAGICTERRAIN);
    }
    int terrains = 0;
    // Counts the whole grid to show that no terrain exists beyond the two cells checked above.
    for (const auto& t : layer->terrains) terrains += t != nullptr;
    EXPECT_EQ(terrains, 2);

    // Zergs cannot walk over a zerg, a tank or a monster; doors and terrain are open.
    const std::vector<unsigned char> walk = {
        0, 1, 0, 0,  //
        0, 0, 0, 1,  //
        0, 1, 0, 0,  //
    };
    // The closed cells are the zerg at (0,1), the tank at (1,3) and the monster at (2,1). The
    // spawn cells (0,0) and (1,2) stay open.
    EXPECT_EQ(layer->pathMaze, walk);
}

} // namespace
