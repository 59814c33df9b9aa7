/*
 * Shows a bomb's remaining moves as a strip of numbers sliding behind a clipped window. node reads
 * the layout, during which onAssignMember catches the window's container, and then initCountDown
 * builds the strip. The warning is loaded hidden when the view first enters a scene, and reduce
 * both moves the strip and switches the warning's sequence. The numeric count and the strip
 * advance together, so each move should call reduce once.
 */
#include "BombElement.h"

#include "Element.h"

#include "action/Actions.h"
#include "base/Log.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutReader.h"
#include "scene/ClippingNode.h"
#include "scene/DrawNode.h"
#include "scene/LabelBMFont.h"

#include <cstring>
#include <string>

BombElement* BombElement::create() {
    auto* view = new BombElement();
    view->autorelease();
    return view;
}

BombElement* BombElement::node(const std::string& name, int count) {
    eng::LayoutReader* reader = eng::LayoutReader::create(Element::viewLoaderLibrary());
    eng::Node* root = reader->readNodeGraphFromFile(Element::layoutFile(name));
    if (!root) return nullptr;
    auto* view = dynamic_cast<BombElement*>(root);
    if (!view) {
        eng::log("BombElement: the root of %s is not a BombElement", Element::layoutFile(name).c_str());
        return nullptr;
    }
    view->m_elementName = name;
    // Has to follow the layout reading, since the number window is attached to the container
    // assigned there.
    view->initCountDown(count);
    return view;
}

bool BombElement::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this || std::strcmp(memberName, "m_pClipContainer") != 0) return false;
    m_pClipContainer = node;
    return true;
}

void BombElement::onEnter() {
    eng::Node::onEnter();
    // A view can enter a scene more than once; the warning already loaded is kept instead of
    // adding a second one.
    if (m_warning) return;
    eng::LayoutReader* reader = eng::LayoutReader::create(Element::viewLoaderLibrary());
    m_warning = reader->readNodeGraphFromFile(WARNING_LAYOUT);
    if (!m_warning) return;
    m_warning->setPosition(eng::Vec2(getContentSize().width * 0.5f, getContentSize().height * 0.5f));
    m_warning->setVisible(false);
    addChild(m_warning.get());
}

void BombElement::initCountDown(int n) {
    m_countDown = n;
    // A layout without the container member gets the window directly on this node.
    eng::Node* container = m_pClipContainer ? m_pClipContainer.get() : this;
    // A repeated call replaces the old window, and with it the old number column.
    if (m_clipper) m_clipper->removeFromParent();

    eng::DrawNode* stencil = eng::DrawNode::create();
    const eng::Vec2 square[4] = {eng::Vec2(0, 0), eng::Vec2(WINDOW, 0), eng::Vec2(WINDOW, WINDOW),
                                 eng::Vec2(0, WINDOW)};
    const eng::Color4F white(1, 1, 1, 1);
    stencil->drawPolygon(square, 4, white, 1, white);
    m_clipper = eng::ClippingNode::create(stencil);
    container->addChild(m_clipper.get());

    m_numberColumn = eng::Node::create();
    for (int i = 0; i <= n; ++i) {
        eng::LabelBMFont* label = eng::LabelBMFont::create(std::to_string(n - i), COUNTDOWN_FONT);
        if (!label) continue;
        // The start number sits in the window and lower ones are stacked above it: for n = 5, "5"
        // is centred at y = 30, "4" at 90 and "0" at 330. Moving the column down by one WINDOW
        // therefore reveals the next lower number.
        label->setPosition(eng::Vec2(WINDOW * 0.5f, (i + 0.5f) * WINDOW));
        m_numberColumn->addChild(label);
    }
    m_clipper->addChild(m_numberColumn.get());
}

bool BombElement::reduce() {
    if (m_numberColumn)
        m_numberColumn->runAction(eng::EaseBackOut::create(eng::MoveBy::create(0.7f, eng::Vec2(0, -WINDOW))));
    --m_countDown;
    if (m_countDown > 3) return false;

    // The count is already lowered here: going from 4 to 3 picks boom1, and 1 or less picks boom3.
    const char* sequence = m_countDown == 3 ? "boom1" : m_countDown == 2 ? "boom2" : "boom3";
    if (m_warning) {
        m_warning->setVisible(true);
        // Counts 1 and 0 share boom3, so the name is compared first to avoid restarting a sequence
        // that is still running.
        if (eng::AnimationManager* manager = eng::AnimationManager::forNode(m_warning.get()))
            if (manager->getRunningSequenceName() != sequence) manager->runAnimationsForSequenceNamed(sequence);
    }
    return m_countDown <= 0;
}

eng::AnimationManager* BombElement::getAnimationManager() const { return eng::AnimationManager::forNode(this); }
