#include "scene/LevelDialogLinks.h"

#include "scene/InfoPopLayer.h"
#include "scene/RestoreHeartPopLayer.h"
#include "scene/WorldMapLayer.h"

#include "director/Director.h"
#include "scene/Scene.h"

#include "base/Log.h"

namespace leveldialog {

// Leaving a finished level: the world map again, marked as a return from that level.
void replaceWithWorldMap(int level) {
    eng::log("LevelDialog: world map for level %d", level);
    if (eng::Scene* map = WorldMapLayer::scene(level, true))
        eng::Director::getInstance()->replaceScene(map);
}

void addLivesDialog(eng::Node* parent) {
    if (!parent) return;
    if (RestoreHeartPopLayer* dialog = RestoreHeartPopLayer::node()) parent->addChild(dialog, 10);
}

// The information dialog over the caller, at z-order 1000.
void addInfoDialog(eng::Node* parent, const std::string& title, const std::string& text, int kind) {
    if (!parent) return;
    if (InfoPopLayer* dialog = InfoPopLayer::node(title, text, kind)) parent->addChild(dialog, 1000);
}

} // namespace leveldialog
