// What specials, items, fish tanks and exploding bombs do to the board of its game layer.
#pragma once

#include "base/Types.h"

#include <string>

class GameLayer;
class MosaroSprite;

class GameLayerUseProp {
  public:
    explicit GameLayerUseProp(GameLayer* layer) : m_layer(layer) {}

    // A defused bomb becomes the plain fish of its colour (fading over 0.5 s).
    void bombElementToBaseElement(MosaroSprite* bomb);
    // A new zerg on a spawn cell; the piece there leaves without being counted.
    void useZergRefresh(int row, int column);
    // The boss's attack from `from` (board space): `count` random plain fish, or with
    // `ultimate` the 4 x 4 block around the centre, turn into ice.
    void useBossAttack(const eng::Vec2& from, int count, bool ultimate);

    // A full mini fish tank fires.
    void useMiniFishTank(MosaroSprite* tank);
    // A bomb whose count reached zero flies to the target display and takes fish back.
    void useBombZero(MosaroSprite* bomb);

    // ---- the specials (tapped, or chosen by the automatic player) and the items ----
    // Every operation chooses its cells, starts the flights and effects that show it, and
    // hands the affected pieces to GameLayer::markSpriteNeedRemove after a fixed delay;
    // the turn loop then removes, collects and refills. Empty cells are skipped.

    // "compose1" and the bomb item: the 3 x 3 square around the cell (cells off the board
    // skipped); specials inside stay.
    void usePropBomb(int row, int column);
    // "compose2": four plain fish, those a target still needs first, carried away twice.
    void useMedicineBottle(int row, int column);
    // "compose3" as a row, and the fork item: the row from left to right.
    void useAnchorRow(int row);
    // "compose3" as a column: the column from top to bottom.
    void useAnchorCol(int column);
    // "compose4": six hooks, split between obstacles and plain fish by the miss counter.
    void useFishhook(int row, int column);
    // "compose5": three plain fish turn into the compose colour without making a line.
    void useHat(int row, int column);
    // An item of the item bar used on a cell: "item1" shovel, "item2" bomb, "item3" fork,
    // "item4" magic stick; any other name does nothing.
    void useGlobalItem(const std::string& key, int row, int column);
    void useShovelItem(int row, int column);
    void useBombItem(int row, int column);
    void useRowItem(int row, int column);
    // Every plain fish of the tapped fish's type.
    void useMagicBarItem(int row, int column);
    // A star flies from the cell to the piece, which lights up, pulses and is removed
    // 1.5 s after the call; k is the piece's index in its batch (it spreads the stars).
    void magicBarAndFishHookEffect(MosaroSprite* piece, int row, int column, int k);

    // The number of the six hooks that go to obstacles for a miss counter (before the
    // limit by the obstacles on the board); draws six random numbers.
    static int countObstacleHooks(int missCounter);
    // Fishhook uses since the last one that took an obstacle.
    int getFishhookMissCount() const { return m_fishhookMissCount; }
    void setFishhookMissCount(int count) { m_fishhookMissCount = count; }

    static constexpr int HOOK_COUNT = 6;
    static constexpr int MEDICINE_PICKS = 4;
    static constexpr int HAT_PICKS = 3;
    static constexpr int HAT_ATTEMPTS = 11;
    // Delay between two cells of a row or column clear.
    static constexpr float ROWCOL_STEP = 0.02f;

  private:
    // The piece is removed after `delay` through a delayed call-back on it.
    void removeAfter(MosaroSprite* piece, float delay);
    // The jelly of the cell, if any, breaks after `delay`.
    void breakJellyAfter(int row, int column, float delay);
    // Busy, removed and jelly broken after `delay`, for a piece that accepts an item.
    void hitCell(int row, int column, float delay);
    // The clear layout of the row and column specials, at a point of the board node.
    void showClearLayout(const eng::Vec2& boardPoint, float rotation);
    eng::Vec2 boardToLayer(const eng::Vec2& boardPoint) const;

    GameLayer* m_layer;
    int m_fishhookMissCount = 0;
};
