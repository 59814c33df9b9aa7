// The lives dialog: refills every life for 10 gems (the gem shop opens when gems are short)
// or asks the player's friends on the social network for a heart. Read from
// "newccb/ui/RestoreHeartPopLayer.ccbi"; modal; binds no members.
#pragma once

#include "scene/PopWindow.h"

class RestoreHeartPopLayer : public PopWindow {
public:
    static constexpr const char* LAYOUT = "newccb/ui/RestoreHeartPopLayer.ccbi";
    static constexpr int REFILL_PRICE = 10;

    static RestoreHeartPopLayer* create();
    static RestoreHeartPopLayer* node();
    void onRefillHeart();
    void onAskFriend();
    // Raising the cap is not offered: the life cap stays as stored.
    void onUpgradeMax() {}
    void onCancelBtnClicked();

    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;

private:
    RestoreHeartPopLayer();
};

using RestoreHeartPopLayerLoader = DialogLoader<RestoreHeartPopLayer>;
