/*
 * Builds the board's static picture in one sprite batch when the node is created. init sizes the
 * node from the map, lets stroke place a frame tile at each grid corner, then adds the background
 * cells, which therefore come after the frame in the batch. Both passes ask isBoardCell what
 * belongs to the board, so blank grids and positions outside the map count alike. Map rows count
 * downwards while y grows upwards, so each position flips the row.
 */
#include "BoardNode.h"

#include "MosaroMap.h"

#include "base/Log.h"
#include "scene/Sprite.h"
#include "scene/SpriteBatchNode.h"
#include "scene/SpriteFrameCache.h"

namespace {
const eng::Color3B FRAME_TINT(238, 238, 235);
} // namespace

BoardNode* BoardNode::create(MosaroMap* map) {
    auto* board = new BoardNode();
    if (!board->init(map)) {
        // Not yet autoreleased at this point, so a failed init has to be undone with a direct
        // delete.
        delete board;
        return nullptr;
    }
    board->autorelease();
    return board;
}

const char* BoardNode::frameTileName(bool ul, bool ur, bool dl, bool dr) {
    // Indexed by the four bits UL UR DL DR, UL the highest.
    static const char* const TILES[16] = {
        nullptr,         // none
        "back1_1.png",   // DR
        "back1_2.png",   // DL
        "back2_3.png",   // DL DR
        "back1_4.png",   // UR
        "back2_2.png",   // UR DR
        "back2x_1.png",  // UR DL
        "back3_1.png",   // UR DL DR
        "back1_3.png",   // UL
        "back2x_2.png",  // UL DR
        "back2_4.png",   // UL DL
        "back3_2.png",   // UL DL DR
        "back2_1.png",   // UL UR
        "back3_4.png",   // UL UR DR
        "back3_3.png",   // UL UR DL
        "white.png",     // all four
    };
    // At the top-left corner of a full board only the down-right cell exists, so the index is 1
    // and the tile is back1_1.png.
    return TILES[(ul ? 8 : 0) | (ur ? 4 : 0) | (dl ? 2 : 0) | (dr ? 1 : 0)];
}

bool BoardNode::isBoardCell(MosaroMap* map, int row, int column) {
    // The range tests come first, so isBlankGrid is asked only about cells inside the map; corners
    // on the rim do pass row or column -1.
    return row >= 0 && column >= 0 && row < map->getRowCount() && column < map->getColCount() &&
           !map->isBlankGrid(row, column);
}

bool BoardNode::init(MosaroMap* map) {
    if (!map) return false;
    const int rows = map->getRowCount();
    const int columns = map->getColCount();
    setContentSize(eng::Size(columns * CELL_SIZE, rows * CELL_SIZE));

    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(SHEET_FILE);
    m_batch = eng::SpriteBatchNode::create(SHEET_PICTURE, columns * rows);
    // Still a success: the node keeps its size and can carry its children, but getBatch returns
    // nullptr.
    if (!m_batch) {
        eng::log("BoardNode: cannot read %s, the board is drawn without its frame", SHEET_PICTURE);
        return true;
    }
    addChild(m_batch);

    // Corners outnumber cells by one in each direction, hence the <=: a 9 × 9 board has 10 × 10
    // corners.
    for (int r = 0; r <= rows; ++r)
        for (int q = 0; q <= columns; ++q) stroke(map, r, q, m_batch);

    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!isBoardCell(map, row, column)) continue;
            const char* name = (row + column) % 2 == 0 ? "block2.png" : "block1.png";
            eng::SpriteFrame* frame = frames->spriteFrameByName(name);
            if (!frame) continue;
            eng::Sprite* cell = eng::Sprite::createWithSpriteFrame(frame);
            cell->setName(name);
            cell->setAnchorPoint(eng::Vec2(0, 0));
            // The anchor is the lower-left corner, so with 9 rows, row 0 sits at y = 8 × 128 =
            // 1024, the top row of the board.
            cell->setPosition(eng::Vec2(column * CELL_SIZE, (rows - row - 1) * CELL_SIZE));
            m_batch->addChild(cell);
        }
    }
    return true;
}

void BoardNode::stroke(MosaroMap* map, int r, int q, eng::SpriteBatchNode* batch) {
    const char* name = frameTileName(isBoardCell(map, r - 1, q - 1), isBoardCell(map, r - 1, q),
                                     isBoardCell(map, r, q - 1), isBoardCell(map, r, q));
    if (!name || !batch) return;
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) return;
    eng::Sprite* tile = eng::Sprite::createWithSpriteFrame(frame);
    tile->setName(name);
    tile->setColor(FRAME_TINT);
    tile->setPosition(eng::Vec2(q * CELL_SIZE, (map->getRowCount() - r) * CELL_SIZE));
    batch->addChild(tile);
}
