// The announcement of the level's targets when a level starts: the target icons in a row;
// the layout's animation plays by itself and, when any sequence of it completes, the
// dialog removes itself and the board becomes touchable. Read from
// "newccb/ui/LevelTargetPopLayer.ccbi"; modal.
#pragma once

#include "layout/AnimationManagerDelegate.h"
#include "scene/PopWindow.h"

class GameLayer;

class LevelTargetPopLayer : public PopWindow, public eng::AnimationManagerDelegate {
public:
    static constexpr const char* LAYOUT = "newccb/ui/LevelTargetPopLayer.ccbi";

    static LevelTargetPopLayer* create();
    // The targets of the layer's map; nullptr when the layout cannot be read.
    static LevelTargetPopLayer* node(GameLayer* layer);
    ~LevelTargetPopLayer() override;

    void onEnter() override;
    void completedAnimationSequenceNamed(const char* name) override;

private:
    LevelTargetPopLayer();
};

using LevelTargetPopLayerLoader = DialogLoader<LevelTargetPopLayer>;
