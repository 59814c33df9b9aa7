// The overlay of one tutorial step. It darkens the screen except where its masks cut holes
// (each mask is drawn into a screen-sized render target with a blend that keeps the
// darkness only as far as the mask's alpha), shows the step's text box, and points at what
// the step asks for. It never claims a touch: the game layer applies the step's touch
// rules. A two-step item lesson (guides "20_2", "32_2", "42_2") goes from state 1 (arrow
// at the item) to state 2 (arrow at the board).
//
// Depends on the game layer (the step's kind and advancing the script), the tutorial
// texts, the layout reader and the engine's render texture.
#pragma once

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/SelectorResolver.h"
#include "scene/Layer.h"

#include <string>

namespace eng {
class RenderTexture;
class Scale9Sprite;
} // namespace eng

class GameLayer;
class GuideSpriteNode;

class IntroLayer : public eng::Layer, public eng::MemberVariableAssigner, public eng::SelectorResolver {
  public:
    static constexpr const char* CLASS_NAME = "IntroLayer";
    static constexpr int TOUCH_PRIORITY = -128;
    // The text box's height: the label's plus a margin, within these bounds.
    static constexpr float FRAME_MARGIN = 5;
    static constexpr float FRAME_MIN_HEIGHT = 128;
    static constexpr float FRAME_MAX_HEIGHT = 400;

    static IntroLayer* create();
    // The overlay read from the step's layout; nullptr (logged) when it cannot be read.
    static IntroLayer* node(GameLayer* owner, const char* file, const std::string& name);

    void initParam(const std::string& name);
    // The step is left by the continue button.
    bool isTapContinue() const;
    bool is2StepGuide() const { return m_twoStep; }
    bool isGuideCompleted() const { return !m_twoStep || m_state == 2; }
    void setStep2Guide();
    void continueButtonClick();
    void setMaskContainerPosition(const eng::Vec2& p);
    void setMask3Position(const eng::Vec2& p);

    void onEnter() override;
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch) override;

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;

    int getState() const { return m_state; }
    const std::string& getGuideName() const { return m_guideName; }
    GameLayer* getOwner() const { return m_owner; }
    GuideSpriteNode* getGuideSprite() const { return m_pGuideSprite.get(); }
    eng::Scale9Sprite* getMask() const { return m_pMask.get(); }
    eng::Scale9Sprite* getMask2() const { return m_pMask2.get(); }
    eng::Scale9Sprite* getMask3() const { return m_pMask3.get(); }
    eng::Node* getMaskContainer() const { return m_pMaskContainer.get(); }
    eng::Node* getMaskArrow() const { return m_pMaskArrow.get(); }
    eng::Node* getMask3Arrow() const { return m_pMask3Arrow.get(); }
    // The darkened screen with its holes (after entering the stage).
    eng::RenderTexture* getDarkness() const { return m_darkness.get(); }

  private:
    IntroLayer() = default;
    void buildDarkness();
    void sizeTextBox();

    int m_state = 1;
    eng::RefPtr<eng::Scale9Sprite> m_pMask;
    eng::RefPtr<eng::Scale9Sprite> m_pMask2;
    eng::RefPtr<eng::Node> m_pMaskContainer;
    std::string m_guideName;
    eng::RefPtr<eng::Scale9Sprite> m_pMask3;
    eng::RefPtr<GuideSpriteNode> m_pGuideSprite;
    GameLayer* m_owner = nullptr; // the game layer holds this overlay
    bool m_twoStep = false;
    eng::RefPtr<eng::Node> m_pMaskArrow;
    eng::RefPtr<eng::Node> m_pMask3Arrow;
    eng::RefPtr<eng::RenderTexture> m_darkness;
    bool m_built = false;
};
