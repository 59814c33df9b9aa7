// The pause dialog of a level: switches music and sound (the persistent "music_on" and
// "sound_on" settings), resumes the level or ends it with the failed-level dialog (which
// counts no lost attempt). Read from "newccb/ui/PausePopLayer.ccbi"; modal; the back key
// resumes.
#pragma once

#include "platform/BackButtonListener.h"
#include "scene/PopWindow.h"

class PausePopLayer : public PopWindow, public BackButtonListener {
public:
    static constexpr const char* LAYOUT = "newccb/ui/PausePopLayer.ccbi";

    static PausePopLayer* create();
    static PausePopLayer* node(int level);

    void onEnter() override;
    void onExit() override;
    void onMusic();
    void onSound();
    void onEndGame();
    void onResume();
    void onCancelBtnClicked();
    void onBackButtonPressedCallback() override;

    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;

    int getLevel() const { return m_level; }

private:
    PausePopLayer();
    void showIcons(const char* offIcon, const char* onIcon, bool on);

    int m_level = 0;
};

using PausePopLayerLoader = DialogLoader<PausePopLayer>;
