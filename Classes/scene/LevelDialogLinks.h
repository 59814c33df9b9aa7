// Where the level dialogs (win, fail, out of moves) lead: the world map, the lives dialog
// and the information dialog. Each is one call here so the dialogs stay the same when those
// screens change.
//
// Until the world map and the information dialog are built, each of their calls
// logs one line naming the screen it would open ("LevelDialog: ..."); the dialogs above
// them already behave as they will (close, keep or spend lives, post nothing).
#pragma once

#include <string>

namespace eng {
class Node;
}

namespace leveldialog {

// Replaces the running scene with the world map opened on the level, as a return from it
// (WorldMapLayer::scene(level, true)).
void replaceWithWorldMap(int level);
// Adds the lives dialog (RestoreHeartPopLayer::node()) to parent at z-order 10.
void addLivesDialog(eng::Node* parent);
// Adds the information dialog (InfoPopLayer::node(title, text, kind)) to parent at
// z-order 1000.
void addInfoDialog(eng::Node* parent, const std::string& title, const std::string& text, int kind);

} // namespace leveldialog
