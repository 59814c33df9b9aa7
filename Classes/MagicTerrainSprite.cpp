/*
 * Builds an overlay node that remembers its board cell and shows one picture as a child.
 */
#include "MagicTerrainSprite.h"

#include "scene/Sprite.h"

MagicTerrainSprite* MagicTerrainSprite::node(int row, int column) {
    auto* terrain = new MagicTerrainSprite();
    if (!terrain->init(row, column)) {
        delete terrain;
        return nullptr;
    }
    terrain->autorelease();
    return terrain;
}

bool MagicTerrainSprite::init(int row, int column) {
    m_row = row;
    m_column = column;
    // Without the picture the node still succeeds and keeps its cell.
    if (eng::Sprite* picture = eng::Sprite::create(PICTURE)) addChild(picture);
    return true;
}
