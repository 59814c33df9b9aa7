// The out-of-moves offer: the level's targets with what was collected (reached ones green,
// the others red with the cross) and five more moves for 20 gems. Short of gems, the gem
// shop opens over it and the offer stays; giving up opens the failed-level dialog.
// Read from "newccb/ui/OutMovePopLayer.ccbi"; modal.
#pragma once

#include "scene/PopWindow.h"

class GameLayer;

class OutMovePopLayer : public PopWindow {
public:
    static constexpr const char* LAYOUT = "newccb/ui/OutMovePopLayer.ccbi";
    static constexpr int PLAY_ON_PRICE = 20;

    static OutMovePopLayer* create();
    static OutMovePopLayer* node(GameLayer* layer);
    // Bound to the layout's "Add5MovesPlayOn".
    void onPlayOnWithMoney();
    void onCancelBtnClicked();

    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;

private:
    OutMovePopLayer();

    GameLayer* m_owner = nullptr; // the level under the dialog, which outlives it
};

using OutMovePopLayerLoader = DialogLoader<OutMovePopLayer>;
