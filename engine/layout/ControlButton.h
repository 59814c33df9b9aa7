// A push button: a background node (a sprite or a nine-slice sprite) per state and a title
// label (bitmap-font or system-font) with a text and colour per state, both centred in the
// button. Its callbacks get the event that happened; the usual one is TouchUpInside, sent
// when a finger that came down on the button is lifted on it.
//
// Size: the preferred size when one is set (a nine-slice background is stretched to it),
// otherwise the size of the normal background, otherwise the title's size plus the margins.
// Setting the content size sets the preferred size.
//
// Touch handling and priority: see Control (-128 by default, swallowing).
#pragma once

#include "layout/Control.h"

#include <map>
#include <string>

namespace eng {

class ControlButton : public Control {
  public:
    static ControlButton* create();
    // `title` is a LabelBMFont or LabelTTF (or nullptr); `background` any node (or nullptr).
    static ControlButton* create(Node* title, Node* background);

    void setBackgroundForState(Node* background, State state);
    // The state's own background, or nullptr.
    Node* getBackgroundForState(State state) const;
    // The background shown now.
    Node* getBackground() const;

    void setTitleLabel(Node* label);
    Node* getTitleLabel() const { return m_titleLabel.get(); }
    void setTitleForState(const std::string& title, State state);
    // The state's title, or the normal one when the state has none.
    std::string getTitleForState(State state) const;
    std::string getCurrentTitle() const { return getTitleForState(getState()); }
    void setTitleColorForState(const Color3B& color, State state);
    Color3B getTitleColorForState(State state) const;

    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return m_preferredSize; }
    void setContentSize(const Size& size) override { setPreferredSize(size); }
    void setMargins(float horizontal, float vertical);

    // Grows the button by 10 % while it is pressed (off by default).
    void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    bool getZoomOnTouchDown() const { return m_zoomOnTouchDown; }

    void setHighlighted(bool highlighted) override;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

  protected:
    ControlButton() = default;
    bool init() override;
    void needsLayout() override;

  private:
    std::map<State, RefPtr<Node>> m_backgrounds;
    std::map<State, std::string> m_titles;
    std::map<State, Color3B> m_titleColors;
    RefPtr<Node> m_titleLabel;
    Size m_preferredSize;
    float m_marginH = 12, m_marginV = 4;
    bool m_zoomOnTouchDown = false;
    bool m_zoomed = false;
    Vec2 m_scaleBeforeZoom{1, 1};
    int m_touchId = -1;
    bool m_inLayout = false;
};

} // namespace eng
