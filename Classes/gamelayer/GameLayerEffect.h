// The short visual effects the game layer shows on board cells when pieces break, are
// collected or are hit by an item: each loads a layout (or a picture), places it on the
// cell in the game layer's space, plays its sound and removes itself after a fixed time.
// Every effect is a fresh node; nothing is pooled, and layouts are read anew on every call.
#pragma once

#include "base/Types.h"

#include <string>

namespace eng {
class ActionInterval;
class Node;
} // namespace eng

class GameLayer;

class GameLayerEffect {
  public:
    static constexpr const char* ICE_BREAK_LAYOUT = "newccb/particle/ice.ccbi";
    static constexpr const char* ICE2_BREAK_LAYOUT = "ccb/icedis.ccbi";
    static constexpr const char* JELLY_BREAK_LAYOUT = "ccb/soildis.ccbi";
    static constexpr const char* BUBBLE_BREAK_LAYOUT = "newccb/element/fishnet.ccbi";
    static constexpr const char* BOMB_EXPLODE_LAYOUT = "newccb/particle/baozha.ccbi";
    static constexpr const char* CREATE_PROP_LAYOUT = "newccb/particle/createProp.ccbi";
    static constexpr const char* SHOVEL_LAYOUT = "newccb/element/item1.ccbi";
    static constexpr const char* MAGIC_BAR_LAYOUT = "newccb/element/item2.ccbi";
    static constexpr const char* ICE_COLLECT_LAYOUT = "newccb/particle/effect_collect_ice.ccbi";
    static constexpr const char* BUBBLE_PICTURE = "element/bubble.png";
    // Effects on a cell sit at this z-order of the game layer; the bubble collection at
    // BUBBLE_COLLECT_Z of the effect node.
    static constexpr int EFFECT_Z = 2;
    static constexpr int BUBBLE_COLLECT_Z = 10;

    explicit GameLayerEffect(GameLayer* layer) : m_layer(layer) {}

    // Shows nothing: a leaving piece's own shrink is its effect.
    void showDisappearEffect(int row, int column);
    // Particle effects that remove themselves when their particles are finished.
    void showIceBreakEffect(int row, int column);
    void showIce2BreakEffect(int row, int column);
    // The break of a jelly overlay on a cell.
    void showJellyBreakEffect(int row, int column);
    // The net of a popped bubble, 1 s.
    void showBubbleBreakEffect(int row, int column);
    // The explosion of a bomb special or item, 3 s.
    void showBombExplodeEffect(int row, int column);
    // A removed piece leaves a special in its cell, 3 s.
    void showCreatePropEffect(int row, int column);
    // The shovel item, 4 s; the magic stick, 3 s.
    void showShovelItemEffect(int row, int column);
    void showMagicBarItemEffect(int row, int column);
    // An ice particle trail flies from the cell along the curve action, stops emitting and
    // goes 3 s later.
    void showIceCollectEffect(int row, int column, eng::ActionInterval* curve);
    // A bubble picture flies from the cell (on the effect node) along the curve and goes 0.5 s
    // after arriving; 0.6 s after the start the target display plays its bubble effect.
    void showBubbleCollectEffect(int row, int column, eng::ActionInterval* curve);

    // The centre of the cell converted to the game layer's space.
    eng::Vec2 cellInLayer(int row, int column) const;
    // True while effects that are only seen would end before any frame shows them.
    static bool unseen();

  private:
    // Sound, layout on the cell at EFFECT_Z; removed after `seconds`, or when its particles
    // are finished for seconds < 0. The added node, nullptr when the layout is missing.
    eng::Node* showLayoutEffect(const char* layout, const char* sound, int row, int column, float seconds);

    GameLayer* m_layer;
};
