// What specials, items, fish tanks and exploding bombs do to the board of its game layer.
#pragma once

class GameLayer;
class MosaroSprite;

class GameLayerUseProp {
public:
    explicit GameLayerUseProp(GameLayer* layer) : m_layer(layer) {}

    // A full mini fish tank fires.
    void useMiniFishTank(MosaroSprite* tank);
    // A bomb whose count reached zero flies to the target display and takes fish back.
    void useBombZero(MosaroSprite* bomb);

private:
    GameLayer* m_layer;
};
