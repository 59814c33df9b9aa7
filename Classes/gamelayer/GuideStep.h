// The tutorial's step script: for each scripted level and step, what the player must do
// (swap two cells, tap a cell, press the continue button, or the two taps of an item
// lesson), the cells concerned, and where the overlay's main mask container and third mask
// go. A level and step without a row is a swap of cell (0,0) with itself.
#pragma once

#include "ElementDefine.h"

enum class GuideKind { Swap, Tap, Continue, TwoStep };

// Where a part of the overlay is placed: where its layout puts it, or over a HUD element,
// the boss or an item slot.
enum class GuideAnchor {
    Layout,
    HudCurrentSlot,
    HudTarget,
    HudTargetLeft46, // the target display, 46 points to the left
    HudBossHp,
    Boss,
    ShovelSlot,
    BombSlot,
    ForkSlot,
    MagicStickSlot,
};

struct GUIDESTEP {
    int level;
    int step;
    GuideKind kind;
    GRID a; // swap and tap steps
    GRID b; // swap steps
    GuideAnchor guide;
    GuideAnchor mask3;
};

// The second half of an item lesson: the board point (x, rows * 128 + dy) in the board
// node's space, the item the lesson selects and its slot.
struct GUIDEITEMLESSON {
    int level;
    float x;
    float dy;
    int item;
    GuideAnchor slot;
    // Besides the distance rule, a tap also counts this close on each axis (0: not used).
    float wideX;
    float wideY;
};

// The row of a level's step, or nullptr when the script has none.
const GUIDESTEP* findGuideStep(int level, int step);
// The item lesson of a level, or nullptr.
const GUIDEITEMLESSON* findGuideItemLesson(int level);
