// One cell where zergs may appear, as the level map records it: whether it is in use, the
// cell, how many zergs the refresh tops the board up to, and the moves left before it may
// bring the next one.
#pragma once

struct ZERGPOSPARAM {
    // Moves between two refreshes of a spawn cell, chosen once per run (1 or 2) by
    // chooseRefreshTimes at start-up.
    static int MAXREFRESHTIMES;
    static void chooseRefreshTimes();

    bool enabled = true;
    int row = 0;
    int col = 0;
    int maxZergs = 0;   // the map's "zergpos" property
    int countDown = 0;  // starts at MAXREFRESHTIMES
};
