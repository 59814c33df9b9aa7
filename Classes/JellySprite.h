// The jelly overlay that lies under a piece: one picture, "element/land.png", and the cell it
// belongs to. A jelly breaks when it is marked for removal (the turn loop removes it).
#pragma once

#include "BoardRevision.h"

#include "scene/Node.h"

class JellySprite : public eng::Node {
public:
    static JellySprite* node(int row, int column);

    virtual int getRow() const { return m_row; }
    virtual void setRow(int row) { m_row = row; }
    virtual int getColumn() const { return m_column; }
    virtual void setColumn(int column) { m_column = column; }
    virtual bool getIsNeedRemove() const { return m_isNeedRemove; }
    // A change of the mark is noted in the board revision (the frame's removal pass reads it).
    virtual void setIsNeedRemove(bool flag) {
        if (flag == m_isNeedRemove) return;
        m_isNeedRemove = flag;
        BoardRevision::noteCells();
        if (m_cellsHeld) BoardRevision::markChanged(m_cellsHeld, flag);
    }
    // The board's cells holding this jelly changed by n (BoardCell).
    void holdCells(int n) {
        m_cellsHeld += n;
        BoardRevision::holdJellyCells(n, m_isNeedRemove);
    }
    using eng::Node::init;
    virtual bool init(int row, int column);

    static constexpr const char* PICTURE = "element/land.png";

private:
    JellySprite() = default;
    int m_row = 0;
    int m_column = 0;
    int m_cellsHeld = 0;
    bool m_isNeedRemove = false;
};
