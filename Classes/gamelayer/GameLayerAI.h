// The automatic player of the game layer: a rule-based chooser of moves that plays the
// same turn logic headless.
#pragma once

class GameLayer;

class GameLayerAI {
public:
    explicit GameLayerAI(GameLayer* layer) : m_layer(layer) {}
    GameLayer* getLayer() const { return m_layer; }

private:
    GameLayer* m_layer;
};
