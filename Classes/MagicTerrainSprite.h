// The magic terrain overlay that lies under a piece: one picture, "element/magicterrain.png",
// and the cell it belongs to. A match on magic terrain leaves a special behind.
#pragma once

#include "scene/Node.h"

class MagicTerrainSprite : public eng::Node {
public:
    static MagicTerrainSprite* node(int row, int column);

    virtual int getRow() const { return m_row; }
    virtual void setRow(int row) { m_row = row; }
    virtual int getColumn() const { return m_column; }
    virtual void setColumn(int column) { m_column = column; }
    using eng::Node::init;
    virtual bool init(int row, int column);

    static constexpr const char* PICTURE = "element/magicterrain.png";

private:
    MagicTerrainSprite() = default;
    int m_row = 0;
    int m_column = 0;
};
