// The short visual effects the game layer shows on board cells when pieces break, are
// collected or are hit.
#pragma once

namespace eng {
class ActionInterval;
}

class GameLayer;

class GameLayerEffect {
  public:
    explicit GameLayerEffect(GameLayer* layer) : m_layer(layer) {}

    // Shows nothing: a leaving piece's own shrink is its effect.
    void showDisappearEffect(int row, int column);
    void showIceBreakEffect(int row, int column);
    void showIce2BreakEffect(int row, int column);
    // The break of a jelly overlay on a cell.
    void showJellyBreakEffect(int row, int column);
    void showBubbleBreakEffect(int row, int column);
    // A removed piece leaves a special in its cell.
    void showCreatePropEffect(int row, int column);
    // An ice picture / a bubble picture flies from the cell along the curve action.
    void showIceCollectEffect(int row, int column, eng::ActionInterval* curve);
    void showBubbleCollectEffect(int row, int column, eng::ActionInterval* curve);

  private:
    GameLayer* m_layer;
};
