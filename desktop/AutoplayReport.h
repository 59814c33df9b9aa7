// What `zelvo autoplay` shows and writes besides its statistics lines: the progress bar on
// a terminal, the JSON report and the SVG plot of win rate and star shares by level.
#pragma once

#include "AutoplayWorker.h"

#include <string>
#include <vector>

namespace autoplay {

// "[#####-----]  42%  3/7 levels  4200/7000 plays  1m05s left", fitted to `width` columns.
std::string progressLine(long playsDone, long playsTotal, int levelsDone, int levelsTotal, double elapsedSeconds,
                         int width);

// Per level: plays, wins (within the allowance), stars 0..3, win rate, mean moves used,
// mean score, time in seconds; levels that could not be played under "errors".
std::string jsonReport(const std::vector<LevelOutcome>& outcomes, long seed, int plays);
// Bars of the star shares (0 to 3 stars, stacked) and the line of the win rate, one step
// per level played.
std::string svgPlot(const std::vector<LevelOutcome>& outcomes);

// Writes the text to the file; false with a message on stderr when that fails.
bool writeTextFile(const std::string& file, const std::string& text);

} // namespace autoplay
