// The rating prompt of the world map. Its text and reward follow the remote rate
// configuration: 1 promises and pays 25 gems for rating, 0 only asks for a rating.
// Rating sets the player's rate flag, so the map never prompts again.
#pragma once

#include "scene/PopWindow.h"

namespace eng {
class LabelBMFont;
}

class RateAppLayer : public PopWindow {
  public:
    static constexpr const char* LAYOUT_FILE = "newccb/ui/RateAppLayer.ccbi";
    static constexpr const char* CLASS_NAME = "RateAppLayer";
    static constexpr int REWARD_GEMS = 25;

    static RateAppLayer* create();
    // nullptr when the layout cannot be read.
    static RateAppLayer* node();

    void onEnter() override;

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;

    void onRateApp(eng::Ref* sender, eng::ControlEvent event);
    void onCancelBtnClicked(eng::Ref* sender);

    eng::LabelBMFont* getRateInfoLabel() const { return m_pRateInfoLabel.get(); }

  private:
    RateAppLayer() = default;

    eng::RefPtr<eng::LabelBMFont> m_pRateInfoLabel;
};
