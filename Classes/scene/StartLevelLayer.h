// The dialog the world map opens for a level: the level number, the stars already earned,
// the level's targets, the friends' ranking strip and the booster row ("Plus 5 Moves" and
// the four items). "onPlay" spends a life and starts the level (with five more moves when
// the booster was bought here); without a life it makes way for the lives dialog.
// Read from "newccb/ui/StartLevelLayer.ccbi"; modal; the back key closes it.
#pragma once

#include "platform/BackButtonListener.h"
#include "scene/BuyItemListener.h"
#include "scene/PopWindow.h"

class StartLevelLayer : public PopWindow, public BuyItemListener, public BackButtonListener {
public:
    static constexpr const char* LAYOUT = "newccb/ui/StartLevelLayer.ccbi";
    static constexpr const char* SOURCE = "Classes/scene/StartLevelLayer";

    static StartLevelLayer* create();
    // nullptr when the layout cannot be read.
    static StartLevelLayer* node(int level);

    void onEnter() override;
    void onExit() override;
    // Taps on the boosters; every touch is claimed.
    bool onTouchBegan(eng::Touch* touch) override;

    void onPlay();
    void onCancelBtnClicked();
    void onBackButtonPressedCallback() override;
    void onBuyItemConfirmCallback() override;

    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;

    int getLevel() const { return m_level; }
    bool isFiveMovesBought() const { return m_fiveMovesBought; }
    int getBoosterBeingBought() const { return m_boosterBeingBought; }

private:
    StartLevelLayer();
    void showTargets();
    void showStars();

    int m_level = 0;
    int m_boosterBeingBought = -1;
    bool m_fiveMovesBought = false;
};

using StartLevelLayerLoader = DialogLoader<StartLevelLayer>;
