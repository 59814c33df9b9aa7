// The parameters of a boss level, read from the level map's properties: the boss's name
// (which names its layout), hit points, the attack rhythm of each of the three stages, the
// number of fish each attack freezes, the ultimate-attack rhythm, and the level's targets.
#pragma once

#include <string>
#include <vector>

struct BOSSPARAM {
    std::string name;                  // "boss"; non-empty makes a boss level
    int hp = 0;                        // "bosshp"
    std::vector<int> freq;             // "bossfreq", one per stage; -1: never
    std::vector<int> attackNum;        // "bossattacknum"
    std::vector<int> ultimateFreq;     // "ultimatefreq", one per stage; -1: never
    std::vector<std::string> targets;  // the names of the level's targets
};
