// The exit confirmation over the world map, read from "newccb/ui/ExitPopWindow.ccbi"
// (class name "ExitPopWindow"). Modal: while it is shown it claims and swallows every touch
// at priority -128, so only its own buttons (asked before it) work. "onExitBtnClicked" ends
// the engine; "onCancelBtnClicked" and the back key play the button sound and remove it.
#pragma once

#include "platform/BackButtonListener.h"
#include "scene/PopWindow.h"

class ExitWP8PopWindow : public PopWindow, public BackButtonListener {
  public:
    static ExitWP8PopWindow* create();
    // Reads the layout file, makes the window the current back-button listener and returns
    // it (autoreleased); nullptr when the file cannot be read.
    static ExitWP8PopWindow* node();

    void onExitBtnClicked(eng::Ref* sender);
    void onCancelBtnClicked(eng::Ref* sender);
    void onBackButtonPressedCallback() override;

    void onExit() override;

    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;

    static constexpr const char* LAYOUT_FILE = "newccb/ui/ExitPopWindow.ccbi";
    static constexpr const char* CLASS_NAME = "ExitPopWindow";

  protected:
    ExitWP8PopWindow() = default;
};
