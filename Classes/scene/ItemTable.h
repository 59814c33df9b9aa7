// The items the player owns and the level-start booster, by item index: 0 "item1" shovel,
// 1 "item2" bomb, 2 "item3" fork, 3 "item4" magic stick, and 100 the five extra moves of
// the level-start dialog. The same index is used by the player database, the item bar, the
// buy dialog and the board's item effects.
//
// Every lookup of an index that is none of these gives the empty value ("" or 0).
#pragma once

#include <string>

namespace itemtable {

constexpr int ITEM_SHOVEL = 0;
constexpr int ITEM_BOMB = 1;
constexpr int ITEM_FORK = 2;
constexpr int ITEM_MAGIC_STICK = 3;
constexpr int ITEM_COUNT = 4;
// The five extra moves offered before a level; not an item of the bar.
constexpr int BOOSTER_PLUS_FIVE = 100;

// "item1" ... "item4"; "" for the booster and unknown indices.
std::string itemKey(int index);
// "Shovel", "Bomb", "Fork", "Magic stick", "Plus 5 Moves".
std::string itemName(int index);
// The text of the buy dialog (line breaks as \n).
std::string itemDescription(int index);
// "newUI/daoju_shoufei_0<index + 1>.png"; "newUI/daoju_shoufei_05.png" for the booster.
std::string itemIconPath(int index);
// The level from which the item appears unlocked in the bar (1 for the booster).
int itemUnlockLevel(int index);
// Gems for a pack of three (the booster: for one use).
int itemPrice(int index);

} // namespace itemtable
