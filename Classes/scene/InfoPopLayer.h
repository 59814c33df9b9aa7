// The two-button information dialog: a title, a message and what confirming does (its
// mode): 0 logs out of Facebook, 1 logs in, anything else only closes.
#pragma once

#include "scene/PopWindow.h"

namespace eng {
class LabelBMFont;
}

class InfoPopLayer : public PopWindow {
  public:
    static constexpr const char* LAYOUT_FILE = "newccb/ui/InfoPopLayer02.ccbi";
    static constexpr const char* CLASS_NAME = "InfoPopLayer";
    enum Mode { MODE_LOGOUT = 0, MODE_LOGIN = 1 };

    static InfoPopLayer* create();
    // nullptr when the layout cannot be read.
    static InfoPopLayer* node(const std::string& title, const std::string& message, int mode);

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;

    void onConfirm(eng::Ref* sender, eng::ControlEvent event);
    void onCancel(eng::Ref* sender, eng::ControlEvent event);
    void onCancelBtnClicked(eng::Ref* sender);

    int getMode() const { return m_mode; }
    eng::LabelBMFont* getTitleLabel() const { return m_pTitleLabel.get(); }
    eng::LabelBMFont* getContentLabel() const { return m_pContentLabel.get(); }

  private:
    InfoPopLayer();

    eng::RefPtr<eng::LabelBMFont> m_pTitleLabel;
    eng::RefPtr<eng::LabelBMFont> m_pContentLabel;
    int m_mode = -1;
};
