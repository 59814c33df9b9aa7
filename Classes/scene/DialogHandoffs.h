// The play-on of the out-of-moves dialog: five more moves and back to playing. The level
// end of the game layer owns that rule (GameLayer::add5MovesPlayOn, with the moves shown
// on the HUD); until it installs its handler here, the moves and the state are set
// directly on the layer.
#pragma once

#include <functional>

class GameLayer;

class DialogHandoffs {
public:
    using PlayOnHandler = std::function<void(GameLayer* layer)>;

    static void setPlayOnHandler(PlayOnHandler handler);
    // Five more moves and back to playing.
    static void playOn(GameLayer* layer);
};
