#include "scene/LevelDialogLinks.h"

#include "scene/InfoPopLayer.h"
#include "scene/RestoreHeartPopLayer.h"

#include "base/Log.h"

namespace leveldialog {

// Hand-off: WorldMapLayer::scene(level, true) through Director::replaceScene, once the
// world map is built.
void replaceWithWorldMap(int level) {
    eng::log("LevelDialog: world map for level %d (WorldMapLayer is not built yet)", level);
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
