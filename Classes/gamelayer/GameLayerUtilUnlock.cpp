// The level-based unlock schedules of the item bar and of the world map's announcements of
// new specials.
#include "gamelayer/GameLayerUtil.h"

#include "database/DBHandler.h"
#include "gamelayer/GameLayer.h"
#include "scene/ItemTable.h"

int GameLayerUtil::getGlobalItemUnlockedCount() {
    const int level = g_nLevel == 1 ? DBHandler::m_instance.getMaxPlayLevel() : g_nLevel;
    int unlocked = 0;
    while (unlocked < itemtable::ITEM_COUNT && level >= itemtable::itemUnlockLevel(unlocked)) ++unlocked;
    return unlocked;
}

std::string GameLayerUtil::getPropFilePath(int level) {
    switch (level) {
    case 8: return "newUI/daoju_yaoshui.png";
    case 26: return "newUI/daoju_yucha.png";
    case 38: return "newUI/daoju_yugou.png";
    case 55: return "newUI/daoju_mofamao.png";
    default: return "";
    }
}
