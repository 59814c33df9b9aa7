// The board frame: the tile chosen at every grid corner, the chequered cell backgrounds,
// and their order in the sprite batch.
#include "BoardTestSupport.h"

#include "BoardNode.h"
#include "MosaroMap.h"

#include "base/RefPtr.h"
#include "scene/Sprite.h"
#include "scene/SpriteBatchNode.h"

#include <map>

using boardtest::BoardTest;
using boardtest::fixtureLevel;

namespace {

struct Drawn {
    std::map<std::pair<int, int>, std::string> corners;  // (r, q) -> frame tile
    std::map<std::pair<int, int>, std::string> cells;    // (row, column) -> background
    std::vector<std::string> order;                      // every sprite's name in batch order
};

// Reads back what the board node drew, by position: frame tiles sit centred on grid
// corners, backgrounds have their lower-left corner on the cell's.
Drawn readBoard(BoardNode* board, int rows) {
    Drawn drawn;
    for (const auto& child : board->getBatch()->getChildren()) {
        const eng::Vec2 p = child->getPosition();
        drawn.order.push_back(child->getName());
        if (child->getAnchorPoint() == eng::Vec2(0, 0)) {
            const int row = rows - 1 - int(p.y / 128);
            drawn.cells[{row, int(p.x / 128)}] = child->getName();
        } else {
            EXPECT_EQ(child->getColor(), eng::Color3B(238, 238, 235)) << child->getName();
            drawn.corners[{rows - int(p.y / 128), int(p.x / 128)}] = child->getName();
        }
    }
    return drawn;
}

class BoardNodeTest : public BoardTest {};

TEST_F(BoardNodeTest, FrameTileTableCoversEverySetOfNeighbours) {
    struct Case {
        bool ul, ur, dl, dr;
        const char* tile;
    };
    const Case cases[] = {
        {0, 0, 0, 0, nullptr},       {0, 0, 0, 1, "back1_1.png"},  {0, 0, 1, 0, "back1_2.png"},
        {1, 0, 0, 0, "back1_3.png"}, {0, 1, 0, 0, "back1_4.png"},  {1, 1, 0, 0, "back2_1.png"},
        {0, 1, 0, 1, "back2_2.png"}, {0, 0, 1, 1, "back2_3.png"},  {1, 0, 1, 0, "back2_4.png"},
        {0, 1, 1, 0, "back2x_1.png"}, {1, 0, 0, 1, "back2x_2.png"}, {0, 1, 1, 1, "back3_1.png"},
        {1, 0, 1, 1, "back3_2.png"}, {1, 1, 1, 0, "back3_3.png"},  {1, 1, 0, 1, "back3_4.png"},
        {1, 1, 1, 1, "white.png"},
    };
    for (const Case& c : cases) {
        const char* tile = BoardNode::frameTileName(c.ul, c.ur, c.dl, c.dr);
        if (!c.tile)
            EXPECT_EQ(tile, nullptr);
        else
            EXPECT_STREQ(tile, c.tile) << c.ul << c.ur << c.dl << c.dr;
    }
}

TEST_F(BoardNodeTest, FullNineByNineBoard) {
    eng::RefPtr<MosaroMap> map = MosaroMap::create(fixtureLevel(908).c_str());
    ASSERT_TRUE(map);
    eng::RefPtr<BoardNode> board = BoardNode::create(map.get());
    ASSERT_TRUE(board);
    ASSERT_NE(board->getBatch(), nullptr);
    EXPECT_EQ(board->getContentSize(), eng::Size(9 * 128, 9 * 128));

    const Drawn drawn = readBoard(board.get(), 9);
    EXPECT_EQ(drawn.corners.size(), 100u);  // every corner of a full board touches a cell
    EXPECT_EQ(drawn.corners.at({0, 0}), "back1_1.png");
    EXPECT_EQ(drawn.corners.at({0, 9}), "back1_2.png");
    EXPECT_EQ(drawn.corners.at({9, 0}), "back1_4.png");
    EXPECT_EQ(drawn.corners.at({9, 9}), "back1_3.png");
    for (int q = 1; q < 9; ++q) {
        EXPECT_EQ(drawn.corners.at({0, q}), "back2_3.png") << q;  // top edge
        EXPECT_EQ(drawn.corners.at({9, q}), "back2_1.png") << q;  // bottom edge
        EXPECT_EQ(drawn.corners.at({q, 0}), "back2_2.png") << q;  // left edge
        EXPECT_EQ(drawn.corners.at({q, 9}), "back2_4.png") << q;  // right edge
    }
    for (int r = 1; r < 9; ++r)
        for (int q = 1; q < 9; ++q) EXPECT_EQ(drawn.corners.at({r, q}), "white.png");

    ASSERT_EQ(drawn.cells.size(), 81u);
    for (const auto& cell : drawn.cells) {
        const int parity = (cell.first.first + cell.first.second) % 2;
        EXPECT_EQ(cell.second, parity == 0 ? "block2.png" : "block1.png");
    }
    // Frame tiles first, backgrounds over them, the first one the top-left cell.
    ASSERT_EQ(drawn.order.size(), 181u);
    EXPECT_EQ(drawn.order[0], "back1_1.png");
    EXPECT_EQ(drawn.order[100], "block2.png");
    EXPECT_EQ(board->getBatch()->getChildren()[100]->getPosition(), eng::Vec2(0, 8 * 128));
}

TEST_F(BoardNodeTest, BlankCellInsideTheBoard) {
    eng::RefPtr<MosaroMap> map = MosaroMap::create(fixtureLevel(909).c_str());
    ASSERT_TRUE(map);
    eng::RefPtr<BoardNode> board = BoardNode::create(map.get());
    ASSERT_TRUE(board);
    const Drawn drawn = readBoard(board.get(), 9);
    // The blank cell is (4,4); its corners are (4,4), (4,5), (5,4), (5,5).
    EXPECT_EQ(drawn.corners.at({4, 4}), "back3_3.png");
    EXPECT_EQ(drawn.corners.at({4, 5}), "back3_4.png");
    EXPECT_EQ(drawn.corners.at({5, 4}), "back3_2.png");
    EXPECT_EQ(drawn.corners.at({5, 5}), "back3_1.png");
    EXPECT_EQ(drawn.corners.at({3, 4}), "white.png");
    EXPECT_EQ(drawn.cells.size(), 80u);
    EXPECT_EQ(drawn.cells.count({4, 4}), 0u);
    EXPECT_EQ(drawn.order.size(), 180u);
}

TEST_F(BoardNodeTest, ShippedLevelCornerCutsFollowTheOutline) {
    // Level 3 cuts its four corner cells out of an 8 x 8 board.
    eng::RefPtr<MosaroMap> map = MosaroMap::create("levels/level3.tmx");
    ASSERT_TRUE(map);
    eng::RefPtr<BoardNode> board = BoardNode::create(map.get());
    ASSERT_TRUE(board);
    const Drawn drawn = readBoard(board.get(), 8);
    EXPECT_EQ(drawn.corners.count({0, 0}), 0u);  // touches only the blank corner cell
    EXPECT_EQ(drawn.corners.at({0, 1}), "back1_1.png");
    EXPECT_EQ(drawn.corners.at({1, 1}), "back3_1.png");
    EXPECT_EQ(drawn.corners.at({1, 0}), "back1_1.png");
    EXPECT_EQ(drawn.cells.size(), 60u);
}

} // namespace
