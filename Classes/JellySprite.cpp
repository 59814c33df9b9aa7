#include "JellySprite.h"

#include "scene/Sprite.h"

JellySprite* JellySprite::node(int row, int column) {
    auto* jelly = new JellySprite();
    if (!jelly->init(row, column)) {
        delete jelly;
        return nullptr;
    }
    jelly->autorelease();
    return jelly;
}

bool JellySprite::init(int row, int column) {
    // A new jelly may take a cell where the same address lay before.
    BoardRevision::noteCells();
    m_row = row;
    m_column = column;
    m_isNeedRemove = false;
    // A missing picture leaves the overlay invisible but keeps its cell's rules working.
    if (eng::Sprite* picture = eng::Sprite::create(PICTURE)) addChild(picture);
    return true;
}
