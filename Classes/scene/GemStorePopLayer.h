// The gem shop: six packs, each starting a store purchase of its product. The gems arrive
// only when the store reports the purchase as completed (through the player database), so
// the dialog itself changes nothing. Read from "newccb/ui/GemStorePopLayer.ccbi"; modal.
#pragma once

#include "scene/PopWindow.h"

class GemStorePopLayer : public PopWindow {
public:
    static constexpr const char* LAYOUT = "newccb/ui/GemStorePopLayer.ccbi";

    static GemStorePopLayer* create();
    static GemStorePopLayer* node();
    // The pack is the position of the sender's parent in "m_pItemContainer".
    void onItem(eng::Ref* sender);
    void onCancelBtnClicked();

    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;

private:
    GemStorePopLayer();
};

using GemStorePopLayerLoader = DialogLoader<GemStorePopLayer>;
