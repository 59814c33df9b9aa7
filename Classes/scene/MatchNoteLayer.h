// The note that explains combined pieces, opened from the in-level HUD; it only closes.
#pragma once

#include "scene/PopWindow.h"

class MatchNoteLayer : public PopWindow {
  public:
    static constexpr const char* LAYOUT_FILE = "newccb/ui/MatchNoteLayer.ccbi";
    static constexpr const char* CLASS_NAME = "MatchNoteLayer";

    static MatchNoteLayer* create();
    // nullptr when the layout cannot be read.
    static MatchNoteLayer* node();

    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    void onCancelBtnClicked(eng::Ref* sender);

  private:
    MatchNoteLayer();
};
