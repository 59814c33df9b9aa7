// The statistics of one level's series of automatic plays: how many plays finished, how
// many were won within the level's own move allowance, and how many ended with each number
// of stars (a lost play counts as 0 stars, so n0Stars + n1Stars + n2Stars + n3Stars always
// equals nTotalNum). Kept by the game layer in an ordered map from level to record.
#pragma once

#include <cstdint>

struct AIParamInfo {
    int nLevelID = 0;
    int nTotalNum = 0;  // plays finished
    int nWin = 0;       // plays won within the level's allowance
    int n0Stars = 0;
    int n1Stars = 0;
    int n2Stars = 0;
    int n3Stars = 0;
    // Milliseconds: the start of the series while it runs, then its duration.
    int nTime = 0;

    // For the balancing reports: plays won at all (within the 100 moves of an automatic
    // play); the stars as a player would have them, a play won only after the level's own
    // allowance counting as 0 stars; and the sums of the moves used and of the final scores
    // over all plays.
    int nWonAny = 0;
    int starsInAllowance[4] = {0, 0, 0, 0};
    int64_t movesUsedSum = 0;
    int64_t scoreSum = 0;
};
