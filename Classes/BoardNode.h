// The node the whole board is drawn on, and the parent of every piece and overlay. At
// creation it draws, from the sprite sheet "newUI/cellmap.plist", a frame that follows the
// outline of the board (one of fifteen tiles at every grid corner, chosen from the four
// cells that meet there) and then a chequered background under every board cell.
// Size: columns x 128 by rows x 128 points, origin at the board's lower-left corner.
#pragma once

#include "scene/Node.h"

namespace eng {
class SpriteBatchNode;
}

class MosaroMap;

class BoardNode : public eng::Node {
public:
    static constexpr const char* SHEET_PICTURE = "newUI/cellmap.png";
    static constexpr const char* SHEET_FILE = "newUI/cellmap.plist";
    static constexpr float CELL_SIZE = 128.0f;

    static BoardNode* create(MosaroMap* map);
    using eng::Node::init;
    bool init(MosaroMap* map);
    // Draws the frame tile of grid corner (r, q) into the batch; every tile sprite is named
    // after its frame.
    void stroke(MosaroMap* map, int r, int q, eng::SpriteBatchNode* batch);

    // The frame tile for the corner whose up-left, up-right, down-left and down-right cells
    // are (true) or are not part of the board; nullptr when none of them is.
    static const char* frameTileName(bool upLeft, bool upRight, bool downLeft, bool downRight);
    eng::SpriteBatchNode* getBatch() const { return m_batch; }

private:
    BoardNode() = default;
    static bool isBoardCell(MosaroMap* map, int row, int column);

    eng::SpriteBatchNode* m_batch = nullptr;  // a child of this node
};
