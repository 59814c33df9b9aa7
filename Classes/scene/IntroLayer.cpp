/*
 * Sets up and draws the overlay of one tutorial step. node() reads the layout, checks the parts it
 * needs and calls initParam, which sets the text, the state and the arrows; the first onEnter then
 * draws the darkness with its holes and fits the text box to its label. The holes are drawn once,
 * from the masks' positions at that moment, so setMaskContainerPosition and setMask3Position have
 * to run before the overlay enters the stage.
 */
#include "scene/IntroLayer.h"

#include "data/GuideInfoLoader.h"
#include "gamelayer/GameLayer.h"
#include "scene/GuideSpriteNode.h"
#include "scene/GuideSpriteNodeLoader.h"
#include "scene/IntroLayerLoader.h"
#include "scene/LayoutMembers.h"

#include "base/Log.h"
#include "director/Director.h"
#include "input/TouchDispatcher.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "render/BlendFunc.h"
#include "scene/LabelBMFont.h"
#include "scene/RenderTexture.h"
#include "scene/Scale9Sprite.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float DARKNESS_OPACITY = 0.8f;
constexpr const char* TWO_STEP_GUIDES[] = {"20_2", "32_2", "42_2"};
using layoutmembers::bindAs;

void showNode(eng::Node* node, bool visible) {
    if (node)
        node->setVisible(visible);
}
} // namespace

IntroLayer* IntroLayer::create() {
    auto* layer = new IntroLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

IntroLayer* IntroLayer::node(GameLayer* owner, const char* file, const std::string& name) {
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader(CLASS_NAME, IntroLayerLoader::create());
    library->registerNodeLoader(GuideSpriteNode::CLASS_NAME, GuideSpriteNodeLoader::create());
    eng::RefPtr<eng::LayoutReader> reader(eng::LayoutReader::create(library));
    eng::Node* root = reader->readNodeGraphFromFile(file);
    // A failed read returns here without a message of its own; the cast below would give null as
    // well, but would then log the wrong cause.
    if (!root)
        return nullptr;
    auto* layer = dynamic_cast<IntroLayer*>(root);
    if (!layer) {
        eng::log("GUIDE: \"%s\": the root is not an IntroLayer", file);
        return nullptr;
    }
    ENG_ASSERT(layer->m_pGuideSprite, "IntroLayer: m_pGuideSprite");
    ENG_ASSERT(layer->m_pMaskArrow, "IntroLayer: m_pMaskArrow");
    ENG_ASSERT(layer->m_pMask3Arrow, "IntroLayer: m_pMask3Arrow");
    // The owner must be set before initParam, which asks isTapContinue whether to show the
    // continue button; with no owner the answer is false and the button would stay hidden.
    layer->m_owner = owner;
    layer->initParam(name);
    return layer;
}

void IntroLayer::initParam(const std::string& name) {
    m_guideName = name;
    if (m_pGuideSprite) {
        if (eng::LabelBMFont* label = m_pGuideSprite->getGuideInfoLabel())
            label->setString(GuideInfoLoader::getInstance().getGuideDescription(name));
        showNode(m_pGuideSprite->getContinueButtonNode(), isTapContinue());
    }
    // Each step starts in state 1 with the m_pMask3Arrow shown. Only names in TWO_STEP_GUIDES need
    // setStep2Guide before isGuideCompleted turns true; "20_1", for example, counts as complete
    // from the start.
    m_state = 1;
    m_twoStep = std::any_of(std::begin(TWO_STEP_GUIDES), std::end(TWO_STEP_GUIDES),
                            [&name](const char* guide) { return name == guide; });
    showNode(m_pMask3Arrow.get(), true);
    showNode(m_pMaskArrow.get(), false);
}

bool IntroLayer::isTapContinue() const {
    if (!m_owner)
        return false;
    bool mustTapCell = false;
    // The call fills mustTapCell by reference, so it has to stay on the left of &&, where it runs
    // before the flag is read.
    return m_owner->isTouchContinueGuide(mustTapCell) && !mustTapCell;
}

void IntroLayer::setStep2Guide() {
    m_state = 2;
    showNode(m_pMask3Arrow.get(), false);
    showNode(m_pMaskArrow.get(), true);
}

void IntroLayer::continueButtonClick() {
    if (m_owner)
        m_owner->handleGuide();
}

void IntroLayer::setMaskContainerPosition(const eng::Vec2& p) {
    if (!m_pMaskContainer)
        return;
    // The first child's size stands for the whole container, and half of it is subtracted to
    // centre that child on p: with a 200 x 100 child, p (300, 400) puts the container at (200,
    // 350).
    eng::Size size;
    if (!m_pMaskContainer->getChildren().empty())
        size = m_pMaskContainer->getChildren().front()->getContentSize();
    m_pMaskContainer->setPosition(p - eng::Vec2(size.width / 2, size.height / 2));
    if (!m_pGuideSprite)
        return;
    const float y = m_pMaskContainer->getPositionY();
    float boxY;
    // The text box goes to the side with room: a container at y 600 puts it at 300, while one at
    // exactly 500 still counts as low and puts it at 800. Guide "30_1" uses +400 whatever the
    // height.
    if (m_guideName == "30_1")
        boxY = y + 400;
    else
        boxY = y > 500 ? y - 300 : y + 300;
    m_pGuideSprite->setPositionY(boxY);
}

void IntroLayer::setMask3Position(const eng::Vec2& p) {
    if (!m_pMask3)
        return;
    // p is in the space that holds the mask's parent, so the parent's position is taken off as
    // well as half the mask. With p (300, 400), parent (100, 50) and size 80 x 60 the mask lands
    // at (160, 320).
    eng::Vec2 parent;
    if (m_pMask3->getParent())
        parent = m_pMask3->getParent()->getPosition();
    const eng::Size& size = m_pMask3->getContentSize();
    m_pMask3->setPosition(p - parent - eng::Vec2(size.width / 2, size.height / 2));
}

void IntroLayer::onEnter() {
    setTouchEnabled(true);
    eng::Layer::onEnter();
    // The overlay can enter the stage more than once. A second pass would convert the mask
    // positions to world space again and add another dark layer.
    if (m_built)
        return;
    m_built = true;
    buildDarkness();
    sizeTextBox();
}

void IntroLayer::buildDarkness() {
    const eng::Size screen = eng::Director::getInstance()->getWinSize();
    // Rounding up keeps a fractional screen size covered; the cast alone would turn 750.5 into 750
    // and leave an edge undarkened.
    m_darkness = eng::RenderTexture::create(static_cast<int>(std::ceil(screen.width)),
                                            static_cast<int>(std::ceil(screen.height)));
    if (!m_darkness)
        return;
    m_darkness->beginWithClear(0, 0, 0, DARKNESS_OPACITY);
    // Source zero, destination source-alpha: the darkness stays only as far as each mask
    // is opaque, so the mask's transparent inside is a hole.
    const eng::BlendFunc cut{eng::BlendFactor::ZERO, eng::BlendFactor::SRC_ALPHA};
    // Each mask multiplies what the ones before it left: darkness of 0.8 under a mask alpha of 0.5
    // becomes 0.4, and under alpha 0 it becomes 0.
    for (eng::Scale9Sprite* mask : {m_pMask.get(), m_pMask2.get(), m_pMask3.get()}) {
        if (!mask)
            continue;
        mask->setBlendFunc(cut);
        // The mask is drawn on its own instead of through its parent, so its position is first
        // turned into world space.
        if (eng::Node* parent = mask->getParent())
            mask->setPosition(parent->convertToWorldSpace(mask->getPosition()));
        m_darkness->visitNode(mask);
        // Hidden only after it has been drawn into the target, so that it does not also appear as
        // an ordinary child of the overlay.
        mask->setVisible(false);
    }
    m_darkness->end();
    m_darkness->setPosition(eng::Vec2(screen.width / 2, screen.height / 2));
    // The negative z-order keeps the darkness behind children at z-order 0 and above.
    addChild(m_darkness.get(), -1);
}

void IntroLayer::sizeTextBox() {
    if (!m_pGuideSprite)
        return;
    eng::Scale9Sprite* frame = m_pGuideSprite->getGuideInfoFrame();
    eng::LabelBMFont* label = m_pGuideSprite->getGuideInfoLabel();
    if (!frame || !label)
        return;
    // A label 200 high gives a frame of 205, and one 50 high is raised to 128. The 45 for "71_1"
    // comes off after the clamp, so that frame may be as low as 83.
    float height = label->getBoundingBox().size.height + FRAME_MARGIN;
    height = std::min(std::max(height, FRAME_MIN_HEIGHT), FRAME_MAX_HEIGHT);
    if (m_guideName == "71_1")
        height -= 45;
    // The old height must be read before the resize, because the shifts below are worked out from
    // the difference.
    const float oldHeight = frame->getContentSize().height;
    frame->setPreferredSize(eng::Size(frame->getContentSize().width, height));

    eng::Vec2 reference;
    if (m_pMaskContainer) {
        reference = m_pMaskContainer->getPosition();
    } else if (m_pMask3) {
        // buildDarkness has run by now, so once the darkness exists this mask's position is
        // already in world space.
        reference = m_pMask3->getPosition();
    } else {
        ENG_ASSERT(false, "IntroLayer::onEnter() -- error!!");
    }
    // Shrinking from 300 to 205 gives a delta of 95: a box above the reference moves down by 95
    // towards it, and the button moves up by 95 to follow the frame's edge. When the frame grows,
    // delta is negative and both moves reverse.
    const float delta = oldHeight - height;
    if (m_pGuideSprite->getPositionY() > reference.y)
        m_pGuideSprite->setPositionY(m_pGuideSprite->getPositionY() - delta);
    if (eng::Node* button = m_pGuideSprite->getContinueButtonNode())
        button->setPositionY(button->getPositionY() + delta);
}

void IntroLayer::registerWithTouchDispatcher() {
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, TOUCH_PRIORITY, true);
}

bool IntroLayer::onTouchBegan(eng::Touch* /*touch*/) {
    // Claiming nothing lets touches pass on, even though the layer is registered at priority -128
    // as a swallowing delegate.
    return false;
}

bool IntroLayer::onAssignMember(eng::Ref* /*target*/, const char* name, eng::Node* node) {
    return bindAs(name, "m_pMask", node, m_pMask) || bindAs(name, "m_pMask2", node, m_pMask2) ||
           bindAs(name, "m_pMaskContainer", node, m_pMaskContainer) ||
           bindAs(name, "m_pMask3", node, m_pMask3) || bindAs(name, "m_pGuideSprite", node, m_pGuideSprite) ||
           bindAs(name, "m_pMaskArrow", node, m_pMaskArrow) ||
           bindAs(name, "m_pMask3Arrow", node, m_pMask3Arrow);
}
