// Counts of the changes to what the game layer's frame passes read of the board's pieces and
// jellies. `cells` counts changes of a piece's cell, kind bits and removal mark, of a jelly's
// removal mark, and every piece made or made again; `busy` counts changes of a piece's busy
// flag. Together with the cell arrays themselves (a piece or jelly put in or taken out of a
// cell) they tell a frame that nothing a pass looks at changed, so a pass that found nothing
// to do last time can skip the cells altogether. A setter notes a change only when the value
// changes; the counts never go back.
#pragma once

#include <cstdint>

class BoardRevision {
public:
    static uint64_t cells() { return s_cells; }
    static uint64_t busy() { return s_busy; }
    static void noteCells() { ++s_cells; }
    static void noteBusy() { ++s_busy; }

private:
    static inline uint64_t s_cells = 1;
    static inline uint64_t s_busy = 1;
};
