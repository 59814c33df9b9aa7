// The purchase dialog of one item (three pieces) or of the "Plus 5 Moves" booster. Opened
// from the level-start dialog, which passes itself as listener and gets a 40 % discount,
// and from the in-level item bar (no listener, full price). Paying goes through the player
// database; short of gems, the gem shop opens instead. The dialog closes after every buy.
// Read from "newccb/ui/BuyItemPopLayer.ccbi"; modal.
#pragma once

#include "scene/PopWindow.h"

#include <string>

class BuyItemListener;

class BuyItemPopLayer : public PopWindow {
public:
    static constexpr const char* LAYOUT = "newccb/ui/BuyItemPopLayer.ccbi";
    static constexpr int BOOSTER_INDEX = 100; // itemtable::BOOSTER_PLUS_FIVE

    static BuyItemPopLayer* create();
    // index 0..3 an item, 100 the booster; listener may be null. nullptr when the layout
    // cannot be read.
    static BuyItemPopLayer* node(int index, BuyItemListener* listener);

    // Gems for the index: 50, 100, 100, 200 for three items, 20 for the booster; with a
    // listener (int)(price x 0.6). 0 for an unknown index.
    static int priceOf(int index, bool withListener);
    static std::string titleOf(int index);
    static std::string descriptionOf(int index);

    void onEnter() override;
    void update(float dt) override;
    void onBuy();
    void onCancelBtnClicked();

    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;

    int getIndex() const { return m_index; }

private:
    BuyItemPopLayer();

    int m_index = 0;
    BuyItemListener* m_listener = nullptr; // the opening dialog, which outlives this one
};

using BuyItemPopLayerLoader = DialogLoader<BuyItemPopLayer>;
