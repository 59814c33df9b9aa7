// One level's series of automatic plays in this process: headless (the director's default
// renderer), silent, from a seed of its own that depends only on the run's seed and the
// level, so a level gives the same statistics whichever worker plays it and in whatever
// order.
#pragma once

#include "AutoplayOptions.h"
#include "gamelayer/AIParamInfo.h"

#include <functional>
#include <string>

struct LevelOutcome {
    int level = 0;
    bool ok = false;
    std::string error;  // why the level could not be played (ok false)
    std::string line;   // the statistics line of the series
    AIParamInfo info;
};

namespace autoplay {

// Once per process before the first level: search paths, writable folder, the silent audio
// backend, the log sink and the parameter table.
void setUpProcess(const AutoplayOptions& options);
// The seed of a level's series.
long levelSeed(long seed, int level);
// Plays the level's series; `progress` is told the plays finished so far after each play.
LevelOutcome playLevel(int level, const AutoplayOptions& options, long seed,
                       const std::function<void(int plays)>& progress);

} // namespace autoplay
