// Bringing the game up on the desktop: the design size chosen from the window's frame, the
// asset search paths and writable folder, the random seed, the tables, the player database
// and the audio settings, in the order the game expects, and the first scene.
#pragma once

#include "Options.h"

#include "base/Types.h"

namespace eng {
class Scene;
}

namespace launch {

// The design size for a frame: the three fixed device sizes keep theirs; any other frame is
// 640 points wide and as tall as its shape gives, at most 1136.
eng::Size designSizeFor(const eng::Size& frame);

// Search paths (--assets first, then the bundled folder, then the repository's assets) and
// the writable folder.
void setUpFiles(const Options& options);
// The seed (given, or the microseconds of the time of day).
void seed(const Options& options);
// For a level opened directly: the seed, the level path, the parameter and tutorial tables,
// the player database, the game's shader programs and the audio with its settings.
void loadGame(const Options& options);
// The design resolution for the director's current frame, shown whole and letter-boxed;
// no statistics; 60 frames a second.
void setUpDirector();
// The level asked for (after loadGame; with --win it ends won at its first frame), the world
// map (after loadGame; with --start-dialog that level's start dialog opens at its first
// frame), or the splash screen, which loads the game itself; nullptr (logged) when it cannot
// be built.
eng::Scene* firstScene(const Options& options);

} // namespace launch
