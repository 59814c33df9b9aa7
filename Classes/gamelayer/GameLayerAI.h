// The automatic player of the game layer: a rule-based chooser of moves that plays the
// same turn logic headless.
#pragma once

class GameLayer;
class MosaroSprite;

class GameLayerAI {
public:
    explicit GameLayerAI(GameLayer* layer) : m_layer(layer) {}
    GameLayer* getLayer() const { return m_layer; }

    // Fires a special without a tap: it is marked for removal and what a tap on it does
    // runs at its own cell, without the tap's sound. Changes the board.
    void aiUseProp(MosaroSprite* piece);

private:
    GameLayer* m_layer;
};
