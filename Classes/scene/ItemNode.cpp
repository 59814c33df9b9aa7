/*
 * Draws one slot of the item bar: its icon, its lock state, and either the number of pieces left
 * or a radial overlay with a plus icon when there are none. Once the layout has bound the parts,
 * onEnter swaps the progress sprite for a timer and setItemIndex ties the slot to an item. After
 * that the bar drives it, through setCount for the numbers and highlight or cancelHighlight for
 * the selection.
 */
#include "scene/ItemNode.h"

#include "database/DBHandler.h"
#include "gamelayer/GameLayerUtil.h"
#include "scene/ItemTable.h"
#include "scene/LayoutMembers.h"

#include "base/Log.h"
#include "scene/LabelBMFont.h"
#include "scene/ProgressTimer.h"
#include "scene/Sprite.h"

#include <cstdio>

ItemNode* ItemNode::create() {
    auto* node = new ItemNode();
    node->init();
    node->autorelease();
    return node;
}

bool ItemNode::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this) return false;
    layoutmembers::Binder bind(memberName, node, layoutmembers::ITEM_LAYER_SOURCE, __FUNCTION__, __LINE__);
    return bind("m_pProgressSprite", m_pProgressSprite) || bind("m_pSelected", m_pSelected) ||
           bind("m_pCountLabel", m_pCountLabel) || bind("m_pPlusIcon", m_pPlusIcon) ||
           bind("m_pProgressContainer", m_pProgressContainer) || bind("m_pLockNode", m_pLockNode) ||
           bind("m_pUnlockNode", m_pUnlockNode) || bind("m_pIconContainer", m_pIconContainer);
}

void ItemNode::onNodeLoaded(eng::Node* node, eng::NodeLoader* /*loader*/) {
    if (node != this) return;
    layoutmembers::Checker check("ItemNode", layoutmembers::ITEM_LAYER_SOURCE, "onAssignMember", __LINE__);
    check("m_pProgressSprite", m_pProgressSprite);
    check("m_pSelected", m_pSelected);
    check("m_pCountLabel", m_pCountLabel);
    check("m_pPlusIcon", m_pPlusIcon);
    check("m_pProgressContainer", m_pProgressContainer);
    check("m_pLockNode", m_pLockNode);
    check("m_pUnlockNode", m_pUnlockNode);
    check("m_pIconContainer", m_pIconContainer);
}

void ItemNode::onEnter() {
    eng::Node::onEnter();
    // The test on m_overlay limits the swap to the first successful entry. The sprite leaves its
    // parent before the timer takes it over, and the timer then stands at the same position in
    // m_pProgressContainer.
    if (!m_overlay && m_pProgressSprite && m_pProgressContainer) {
        eng::RefPtr<eng::Sprite> sprite = m_pProgressSprite;
        sprite->removeFromParentAndCleanup(false);
        m_overlay = eng::ProgressTimer::create(sprite.get());
        if (m_overlay) {
            m_overlay->setType(eng::ProgressTimer::Type::Radial);
            m_overlay->setReverseDirection(true);
            m_overlay->setPosition(sprite->getPosition());
            m_pProgressContainer->addChild(m_overlay.get());
        }
    }
    if (m_pSelected) m_pSelected->setVisible(false);
}

void ItemNode::setItemIndex(int index) {
    // The bar calls this on each entry, so the old icon is removed first to keep icons from piling
    // up.
    if (m_pIconContainer) m_pIconContainer->removeAllChildren();
    m_itemIndex = index;
    if (m_pIconContainer) {
        if (eng::Sprite* icon = eng::Sprite::create(itemtable::itemIconPath(index))) {
            const eng::Size box = m_pIconContainer->getContentSize();
            icon->setPosition(eng::Vec2(box.width / 2, box.height / 2));
            m_pIconContainer->addChild(icon);
        }
    }
    // The unlocked count opens the indices below it: with a count of 2, items 0 and 1 are open and
    // 2 and 3 are locked. BOOSTER_PLUS_FIVE is open whatever the count.
    m_unlocked = index == itemtable::BOOSTER_PLUS_FIVE || index < GameLayerUtil::getGlobalItemUnlockedCount();
    if (m_pUnlockNode) m_pUnlockNode->setVisible(m_unlocked);
    if (m_pLockNode) m_pLockNode->setVisible(!m_unlocked);
    // Called for its side effect of filling m_restCount; the result is not needed here.
    getRestCount();
}

int ItemNode::getRestCount() {
    // Returns before the database lookup and leaves m_restCount as it was.
    if (m_itemIndex == itemtable::BOOSTER_PLUS_FIVE) return 0;
    m_restCount = DBHandler::m_instance.getItemInfo(m_itemIndex).count;
    return m_restCount;
}

void ItemNode::setCount(int count, float percent) {
    // The item bar asks every frame; what it showed last time is still shown.
    if (m_shown.overlay == m_overlay.get() && m_shown.count == count && m_shown.percent == percent) return;
    // The overlay pointer is remembered too, so that when onEnter has made a timer since the last
    // call, an equal count and percent are still applied to it.
    m_shown = {m_overlay.get(), count, percent};
    // A call with (0, 75) shows the overlay at 75 and the plus icon and hides the label; (3, 100)
    // shows "3" and hides the other two.
    const bool empty = count == 0;
    if (m_pProgressContainer) m_pProgressContainer->setVisible(empty);
    if (empty && m_overlay) m_overlay->setPercentage(percent);
    if (m_pCountLabel) {
        m_pCountLabel->setVisible(!empty);
        if (!empty) {
            // Sixteen characters hold any 32-bit int: the longest, -2147483648, needs 11 and the
            // terminator.
            char text[16];
            std::snprintf(text, sizeof text, "%d", count);
            m_pCountLabel->setString(text);
        }
    }
    if (m_pPlusIcon) m_pPlusIcon->setVisible(empty);
}

void ItemNode::highlight() {
    if (m_pSelected) m_pSelected->setVisible(true);
}

void ItemNode::cancelHighlight() {
    if (m_pSelected) m_pSelected->setVisible(false);
}

// The sprite's visibility is the only record of the highlight, so a slot without m_pSelected reads
// as not highlighted.
bool ItemNode::isHighlighted() const { return m_pSelected && m_pSelected->isVisible(); }
