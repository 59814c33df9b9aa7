/*
 * Draws a push button from per-state backgrounds, titles and colours, and turns one finger's
 * touches into control events. Setters store their value and call needsLayout(), which chooses
 * what to show for the current state, works out the size and centres the parts. The touch methods
 * follow the finger whose ID is in m_touchId from began to ended or cancelled, changing the
 * highlight before they send each event.
 */
#include "layout/ControlButton.h"

#include "input/Touch.h"
#include "layout/LabelText.h"
#include "layout/Menu.h"

namespace eng {

ControlButton* ControlButton::create() {
    return initAndAutorelease(new ControlButton());
}

ControlButton* ControlButton::create(Node* title, Node* background) {
    ControlButton* button = create();
    if (!button)
        return nullptr;
    if (background)
        button->setBackgroundForState(background, State::Normal);
    if (title) {
        // The label's own text and colour must be stored before setTitleLabel(), whose layout pass
        // writes the stored values back to the label. The other way round, the label would be
        // blanked and turned white.
        button->setTitleForState(labelText(title), State::Normal);
        button->setTitleColorForState(title->getColor(), State::Normal);
        button->setTitleLabel(title);
    }
    return button;
}

bool ControlButton::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void ControlButton::setBackgroundForState(Node* background, State state) {
    auto it = m_backgrounds.find(state);
    if (it != m_backgrounds.end()) {
        // Setting the same node again must not remove it with cleanup and add it back.
        if (it->second.get() == background)
            return;
        removeChild(it->second.get(), true);
        m_backgrounds.erase(it);
    }
    if (background) {
        m_backgrounds[state] = background;
        addChild(background, -1); // under the title
    }
    needsLayout();
}

Node* ControlButton::getBackgroundForState(State state) const {
    auto it = m_backgrounds.find(state);
    return it == m_backgrounds.end() ? nullptr : it->second.get();
}

// May be nullptr when neither the current state nor Normal has a background; needsLayout() then
// hides those of the other states.
Node* ControlButton::getBackground() const {
    Node* bg = getBackgroundForState(getState());
    return bg ? bg : getBackgroundForState(State::Normal);
}

void ControlButton::setTitleLabel(Node* label) {
    if (m_titleLabel.get() == label)
        return;
    if (m_titleLabel)
        removeChild(m_titleLabel.get(), true);
    m_titleLabel = label;
    if (label)
        addChild(label, 1);
    needsLayout();
}

void ControlButton::setTitleForState(const std::string& title, State state) {
    m_titles[state] = title;
    needsLayout();
}

std::string ControlButton::getTitleForState(State state) const {
    auto it = m_titles.find(state);
    if (it != m_titles.end())
        return it->second;
    it = m_titles.find(State::Normal);
    return it == m_titles.end() ? std::string() : it->second;
}

void ControlButton::setTitleColorForState(const Color3B& color, State state) {
    m_titleColors[state] = color;
    needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const {
    auto it = m_titleColors.find(state);
    if (it != m_titleColors.end())
        return it->second;
    it = m_titleColors.find(State::Normal);
    return it == m_titleColors.end() ? Color3B::white() : it->second;
}

void ControlButton::setPreferredSize(const Size& size) {
    m_preferredSize = size;
    needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
    m_marginH = horizontal;
    m_marginV = vertical;
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
    // m_zoomed keeps repeated highlights from compounding (1.1 * 1.1 = 1.21). The scale from
    // before the press is saved and restored as it was: 2 becomes 2.2 and then exactly 2 again.
    if (m_zoomOnTouchDown && highlighted != m_zoomed) {
        if (highlighted) {
            m_scaleBeforeZoom = Vec2(getScaleX(), getScaleY());
            setScaleX(m_scaleBeforeZoom.x * 1.1f);
            setScaleY(m_scaleBeforeZoom.y * 1.1f);
        } else {
            setScaleX(m_scaleBeforeZoom.x);
            setScaleY(m_scaleBeforeZoom.y);
        }
        m_zoomed = highlighted;
    }
    Control::setHighlighted(highlighted);
}

void ControlButton::needsLayout() {
    // Resizing and moving parts below could lead back here through a virtual call; the flag stops
    // the recursion.
    if (m_inLayout)
        return;
    m_inLayout = true;
    Node* shown = getBackground();
    for (auto& entry : m_backgrounds)
        entry.second->setVisible(entry.second.get() == shown);
    // Text comes before measuring, since the title's size may decide the button's.
    if (m_titleLabel) {
        setLabelText(m_titleLabel.get(), getCurrentTitle());
        m_titleLabel->setColor(getTitleColorForState(getState()));
    }

    Size size = m_preferredSize;
    // Both dimensions must be positive; a preferred size of 200 x 0 counts as none. A nine-slice
    // normal background gives way to the title, as it can stretch: an 80 x 20 title with the
    // default margins makes 104 x 28.
    if (size.width <= 0 || size.height <= 0) {
        Node* normal = getBackgroundForState(State::Normal);
        if (normal && !isNineSlice(normal))
            size = normal->getContentSize();
        else if (m_titleLabel) {
            Size t = m_titleLabel->getContentSize();
            size = Size(t.width + 2 * m_marginH, t.height + 2 * m_marginV);
        } else if (normal)
            size = normal->getContentSize();
    }
    // The override of setContentSize() would store this computed size as the preferred one, and
    // the button would stop following its title or background.
    Node::setContentSize(size);
    Vec2 centre(size.width / 2, size.height / 2);
    for (auto& entry : m_backgrounds) {
        Node* bg = entry.second.get();
        if (isNineSlice(bg))
            bg->setContentSize(size);
        bg->setAnchorPoint(Vec2(0.5f, 0.5f));
        bg->setPosition(centre);
    }
    if (m_titleLabel) {
        m_titleLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        m_titleLabel->setPosition(centre);
    }
    m_inLayout = false;
}

bool ControlButton::onTouchBegan(Touch* touch) {
    // A second finger is refused while one is held, so press and release events stay paired.
    if (m_touchId >= 0 || !isEnabled() || !isRunning() || !isVisibleWithAncestors(this) ||
        !isTouchInside(touch))
        return false;
    m_touchId = touch->getID();
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch) {
    if (touch->getID() != m_touchId)
        return;
    // A button disabled during a press sends no drag events but keeps m_touchId, so the end of the
    // touch still clears the highlight.
    if (!isEnabled())
        return;
    bool inside = isTouchInside(touch);
    // The highlight doubles as the memory of where the finger last was. Leaving sends
    // TouchDragExit once, further moves outside send TouchDragOutside, and coming back sends
    // TouchDragEnter once.
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(ControlEvent::TouchDragEnter);
    } else if (!inside && isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(ControlEvent::TouchDragExit);
    } else {
        sendActionsForControlEvents(inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside);
    }
}

void ControlButton::onTouchEnded(Touch* touch) {
    if (touch->getID() != m_touchId)
        return;
    // The finger is released before any callback runs, and the highlight and zoom are undone
    // before the inside test, so the lift is judged against the button's normal scale.
    m_touchId = -1;
    RefPtr<ControlButton> keep(this);
    setHighlighted(false);
    if (!isEnabled())
        return;
    sendActionsForControlEvents(isTouchInside(touch) ? ControlEvent::TouchUpInside
                                                     : ControlEvent::TouchUpOutside);
}

void ControlButton::onTouchCancelled(Touch* touch) {
    if (touch->getID() != m_touchId)
        return;
    m_touchId = -1;
    RefPtr<ControlButton> keep(this);
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

} // namespace eng
