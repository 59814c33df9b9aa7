/*
 * Answers item lookups from one constant table searched by item index. Every public function goes
 * through the same search, and an index without a row gives an empty string or 0. Icon paths are
 * not stored in the rows but built from the index.
 */
#include "scene/ItemTable.h"

namespace itemtable {

namespace {

struct ItemRow {
    int index;
    const char* key;
    const char* name;
    const char* description;
    int unlockLevel;
    int price;
};

const ItemRow ROWS[] = {
    {ITEM_SHOVEL, "item1", "Shovel", "A shovel can be used \nto collect one fish or \nremove one blocker.", 20, 50},
    {ITEM_BOMB, "item2", "Bomb",
     "A bomb can be used \nto clear a 3 by 3 grid \nof fishes, also works \nfor most blockers.", 32, 100},
    {ITEM_FORK, "item3", "Fork",
     "A fork can be used to \nclear a row of fishes, \nalso works for most \nblockers.", 42, 100},
    {ITEM_MAGIC_STICK, "item4", "Magic stick",
     "A Magic stick can be \nused to collect all fishes \nof one type.", 53, 200},
    {BOOSTER_PLUS_FIVE, "", "Plus 5 Moves", "Gives you 5 extra\n moves at the start\n of the level", 1, 20},
};

// Compares the stored index instead of using it as an array position, because the booster's index
// 100 lies far beyond its place in the table. The rows can therefore stand in any order.
const ItemRow* find(int index) {
    for (const ItemRow& row : ROWS)
        if (row.index == index) return &row;
    return nullptr;
}

} // namespace

std::string itemKey(int index) {
    const ItemRow* row = find(index);
    return row ? row->key : "";
}

std::string itemName(int index) {
    const ItemRow* row = find(index);
    return row ? row->name : "";
}

std::string itemDescription(int index) {
    const ItemRow* row = find(index);
    return row ? row->description : "";
}

std::string itemIconPath(int index) {
    if (index == BOOSTER_PLUS_FIVE) return "newUI/daoju_shoufei_05.png";
    if (!find(index)) return "";
    // Index 3 gives "newUI/daoju_shoufei_04.png". The booster has to be answered earlier, since
    // 100 would give a name ending in "0101.png".
    return "newUI/daoju_shoufei_0" + std::to_string(index + 1) + ".png";
}

int itemUnlockLevel(int index) {
    const ItemRow* row = find(index);
    return row ? row->unlockLevel : 0;
}

int itemPrice(int index) {
    const ItemRow* row = find(index);
    return row ? row->price : 0;
}

} // namespace itemtable
