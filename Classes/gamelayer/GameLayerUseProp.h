// What specials, items, fish tanks and exploding bombs do to the board of its game layer.
#pragma once

#include <string>

class GameLayer;
class MosaroSprite;

class GameLayerUseProp {
  public:
    explicit GameLayerUseProp(GameLayer* layer) : m_layer(layer) {}

    // A full mini fish tank fires.
    void useMiniFishTank(MosaroSprite* tank);
    // A bomb whose count reached zero flies to the target display and takes fish back.
    void useBombZero(MosaroSprite* bomb);

    // The tapped specials.
    void usePropBomb(int row, int column);
    void useMedicineBottle(int row, int column);
    void useAnchorRow(int row);
    void useAnchorCol(int column);
    void useFishhook(int row, int column);
    void useHat(int row, int column);
    // An item of the item bar ("item1".."item4") used on a cell.
    void useGlobalItem(const std::string& key, int row, int column);

  private:
    GameLayer* m_layer;
};
