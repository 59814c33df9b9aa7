/*
 * Holds the tutorial script as two constant tables and finds rows in them by a plain scan from the
 * top. The lookups hand out pointers into the tables, which stay valid for the whole run and must
 * not be freed. Levels 20, 32 and 42 use both tables: their second step is a TwoStep row, and the
 * item lesson supplies the board point and item for it.
 */
#include "gamelayer/GuideStep.h"

namespace {
using K = GuideKind;
using A = GuideAnchor;
// Fills the cell fields a step does not use, and there does not mean cell (0,0). It stands before
// STEPS because the table copies it during initialisation.
const GRID Z(0, 0);

// Cells are given as row, column, so the first row swaps row 0, column 2 with row 1, column 2.
// Each swap joins two side neighbours, and the steps of a level count up from 1 without gaps.
const GUIDESTEP STEPS[] = {
    {1, 1, K::Swap, GRID(0, 2), GRID(1, 2), A::Layout, A::Layout},
    {1, 2, K::Continue, Z, Z, A::HudCurrentSlot, A::Layout},
    {1, 3, K::Swap, GRID(3, 4), GRID(4, 4), A::Layout, A::Layout},
    {1, 4, K::Tap, GRID(3, 4), Z, A::Layout, A::Layout},
    {1, 5, K::Continue, Z, Z, A::HudTargetLeft46, A::Layout},
    {2, 1, K::Swap, GRID(0, 1), GRID(1, 1), A::Layout, A::Layout},
    {2, 2, K::Continue, Z, Z, A::HudCurrentSlot, A::Layout},
    {2, 3, K::Swap, GRID(1, 3), GRID(1, 4), A::Layout, A::Layout},
    {2, 4, K::Continue, Z, Z, A::HudCurrentSlot, A::Layout},
    {8, 1, K::Swap, GRID(0, 4), GRID(1, 4), A::Layout, A::Layout},
    {8, 2, K::Continue, Z, Z, A::HudCurrentSlot, A::Layout},
    {8, 3, K::Swap, GRID(3, 3), GRID(3, 4), A::Layout, A::Layout},
    {8, 4, K::Tap, GRID(3, 4), Z, A::Layout, A::Layout},
    {17, 1, K::Swap, GRID(2, 0), GRID(3, 0), A::Layout, A::Layout},
    {20, 1, K::Continue, Z, Z, A::Layout, A::ShovelSlot},
    {20, 2, K::TwoStep, Z, Z, A::Layout, A::ShovelSlot},
    {26, 1, K::Swap, GRID(1, 1), GRID(1, 2), A::Layout, A::Layout},
    {26, 2, K::Continue, Z, Z, A::HudCurrentSlot, A::Layout},
    {26, 3, K::Swap, GRID(1, 4), GRID(1, 5), A::Layout, A::Layout},
    {26, 4, K::Tap, GRID(3, 5), Z, A::Layout, A::Layout},
    {30, 1, K::Continue, Z, Z, A::Boss, A::Layout},
    {30, 2, K::Continue, Z, Z, A::HudTarget, A::Layout},
    {30, 3, K::Continue, Z, Z, A::HudBossHp, A::Layout},
    {32, 1, K::Continue, Z, Z, A::Layout, A::BombSlot},
    {32, 2, K::TwoStep, Z, Z, A::Layout, A::BombSlot},
    {38, 1, K::Swap, GRID(0, 5), GRID(0, 6), A::Layout, A::Layout},
    {38, 2, K::Continue, Z, Z, A::HudCurrentSlot, A::Layout},
    {38, 3, K::Swap, GRID(4, 0), GRID(4, 1), A::Layout, A::Layout},
    {38, 4, K::Tap, GRID(4, 1), Z, A::Layout, A::Layout},
    {42, 1, K::Continue, Z, Z, A::Layout, A::ForkSlot},
    {42, 2, K::TwoStep, Z, Z, A::Layout, A::ForkSlot},
    {51, 1, K::Continue, Z, Z, A::Layout, A::Layout},
    {51, 2, K::Swap, GRID(4, 2), GRID(5, 2), A::Layout, A::Layout},
    {51, 3, K::Swap, GRID(6, 2), GRID(7, 2), A::Layout, A::Layout},
    {51, 4, K::Tap, GRID(7, 2), Z, A::Layout, A::Layout},
    {53, 1, K::Continue, Z, Z, A::Layout, A::MagicStickSlot},
    {55, 1, K::Swap, GRID(5, 2), GRID(5, 3), A::Layout, A::Layout},
    {55, 2, K::Continue, Z, Z, A::HudCurrentSlot, A::Layout},
    {55, 3, K::Swap, GRID(5, 4), GRID(5, 5), A::Layout, A::Layout},
    {55, 4, K::Tap, GRID(5, 5), Z, A::Layout, A::HudCurrentSlot},
    {61, 1, K::Continue, Z, Z, A::Layout, A::Layout},
    {61, 2, K::Swap, GRID(0, 1), GRID(0, 2), A::Layout, A::Layout},
    {61, 3, K::Continue, Z, Z, A::Layout, A::Layout},
    {71, 1, K::Continue, Z, Z, A::Layout, A::Layout},
    {71, 2, K::Swap, GRID(5, 1), GRID(5, 2), A::Layout, A::Layout},
    {83, 1, K::Continue, Z, Z, A::Layout, A::Layout},
};

// The height depends on the board: with 9 rows, a dy of -192 gives 9 * 128 - 192 = 960. Only level
// 42 uses the wider tap limits.
const GUIDEITEMLESSON LESSONS[] = {
    {20, 448, -192, 0, A::ShovelSlot, 0, 0},
    {32, 448, -64, 1, A::BombSlot, 0, 0},
    {42, 320, -192, 2, A::ForkSlot, 200, 40},
};
} // namespace

// Level and step must both match; the first such row wins, so a duplicate further down would have
// no effect.
const GUIDESTEP* findGuideStep(int level, int step) {
    for (const GUIDESTEP& row : STEPS)
        if (row.level == level && row.step == step)
            return &row;
    return nullptr;
}

const GUIDEITEMLESSON* findGuideItemLesson(int level) {
    for (const GUIDEITEMLESSON& row : LESSONS)
        if (row.level == level)
            return &row;
    return nullptr;
}
