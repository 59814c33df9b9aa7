// The parameters of one analytics event of a level or a purchase. Every number starts
// at -1 (not sent unless the event calls for it).
#pragma once

#include <string>

struct FLURRYPARAM {
    int levelId = -1;
    int maxLevel = -1; // highest playable level - 1, filled at level start, never sent
    int failNum = -1;
    int stars = -1;
    int composeNum = -1;
    std::string propKey = "test";
    int gemNum = -1;
};
