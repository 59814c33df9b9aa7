// The short visual effects the game layer shows on board cells when pieces break, are
// collected or are hit.
#pragma once

class GameLayer;

class GameLayerEffect {
public:
    explicit GameLayerEffect(GameLayer* layer) : m_layer(layer) {}

    // The break of a jelly overlay on a cell.
    void showJellyBreakEffect(int row, int column);

private:
    GameLayer* m_layer;
};
