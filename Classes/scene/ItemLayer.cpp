/*
 * Runs the item bar of a level: it picks items by touch, shows their counts and opens the buy and
 * pause dialogs. A touch is handled in two halves: onTouchBegan decides the selection and
 * onTouchEnded shows it through highlights and dimming. m_preSelItemIndex carries the choice
 * between the two and on to later touches, with -1 for none. Counts take a separate path, from the
 * player database through update() to each slot's setCount.
 */
#include "scene/ItemLayer.h"

#include "database/DBHandler.h"
#include "gamelayer/GameLayer.h"
#include "platform/AudioHelper.h"
#include "scene/BuyItemPopLayer.h"
#include "scene/ItemLayerLoader.h"
#include "scene/ItemNode.h"
#include "scene/ItemNodeLoader.h"
#include "scene/LayoutMembers.h"
#include "scene/PausePopLayer.h"

#include "base/Log.h"
#include "input/Touch.h"
#include "input/TouchDispatcher.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "scene/LayerColor.h"

#include <cstring>

ItemLayer* ItemLayer::create() {
    auto* layer = new ItemLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

ItemLayer* ItemLayer::node(GameLayer* owner) {
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader("ItemLayer", ItemLayerLoader::loader());
    library->registerNodeLoader("ItemNode", ItemNodeLoader::loader());
    eng::LayoutReader* reader = eng::LayoutReader::create(library);
    auto* bar = dynamic_cast<ItemLayer*>(reader->readNodeGraphFromFile(LAYOUT));
    // The cast yields null both for an unreadable layout and for a root of another class, so one
    // check covers both.
    if (!bar) {
        eng::log("ItemLayer: cannot read %s", LAYOUT);
        return nullptr;
    }
    bar->m_owner = owner;
    return bar;
}

bool ItemLayer::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    // Members that belong to another object in the layout are declined here.
    if (target != this) return false;
    layoutmembers::Binder bind(memberName, node, layoutmembers::ITEM_LAYER_SOURCE, __FUNCTION__, __LINE__);
    return bind("m_pItemsContainer", m_pItemsContainer) || bind("m_pLayerColor", m_pLayerColor);
}

eng::MenuCallback ItemLayer::onResolveMenuSelector(eng::Ref* target, const char* name) {
    if (target != this || std::strcmp(name, "onSettingBtnClicked") != 0) return nullptr;
    return [this](eng::Ref* sender) { onSettingBtnClicked(sender); };
}

void ItemLayer::onNodeLoaded(eng::Node* node, eng::NodeLoader* /*loader*/) {
    if (node != this) return;
    layoutmembers::Checker check("ItemLayer", layoutmembers::ITEM_LAYER_SOURCE, "onAssignMember", __LINE__);
    check("m_pItemsContainer", m_pItemsContainer);
    check("m_pLayerColor", m_pLayerColor);
}

void ItemLayer::onEnter() {
    eng::Layer::onEnter();
    setTouchEnabled(true);
    setDimmed(false);
    // A slot's place in the container decides its item: child 0 gets item 0, child 1 gets item 1.
    // update() and the buy dialog use the same number, so reordering the layout changes which item
    // a slot stands for.
    for (int i = 0; i < getItemNodeCount(); ++i)
        if (ItemNode* item = getItemNode(i)) item->setItemIndex(i);
    // The slots have their items (and their overlays) now: the next update draws them.
    m_shownUserRevision = 0;
}

void ItemLayer::registerWithTouchDispatcher() {
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, 0, false);
}

ItemNode* ItemLayer::getItemNode(int index) const {
    // The range check comes before the cast to size_t, where -1 would become a huge index. A child
    // that is not an ItemNode also gives null yet still counts as a slot, so callers test the
    // result.
    if (!m_pItemsContainer || index < 0 || index >= getItemNodeCount()) return nullptr;
    return dynamic_cast<ItemNode*>(m_pItemsContainer->getChildren()[static_cast<size_t>(index)].get());
}

int ItemLayer::getItemNodeCount() const {
    return m_pItemsContainer ? static_cast<int>(m_pItemsContainer->getChildrenCount()) : 0;
}

int ItemLayer::itemIndexAt(const eng::Vec2& world) const {
    if (!m_pItemsContainer) return -1;
    // Bounding boxes are in the container's space, so the world point is converted to it once
    // before the loop.
    const eng::Vec2 point = m_pItemsContainer->convertToNodeSpace(world);
    for (int i = 0; i < getItemNodeCount(); ++i) {
        ItemNode* item = getItemNode(i);
        if (item && item->getBoundingBox().containsPoint(point)) return i;
    }
    return -1;
}

bool ItemLayer::ownerGuideActive() const { return m_owner && m_owner->guideActive; }

void ItemLayer::setDimmed(bool dimmed) {
    if (m_pLayerColor) m_pLayerColor->setOpacity(dimmed ? DIM_OPACITY : 0);
}

bool ItemLayer::onTouchBegan(eng::Touch* touch) {
    if (ownerGuideActive()) return false;
    // The slot chosen earlier keeps its highlight, as this touch may be the one on the board that
    // uses it.
    for (int i = 0; i < getItemNodeCount(); ++i)
        if (i != m_preSelItemIndex)
            if (ItemNode* item = getItemNode(i)) item->cancelHighlight();
    m_curSelItemIndex = -1;

    const int index = itemIndexAt(touch->getLocation());
    // A touch off the bar is not claimed, and m_preSelItemIndex stays set so the choice can still
    // be read through its getter.
    if (index < 0) return false;
    ItemNode* item = getItemNode(index);
    // Second tap on the chosen slot: with slot 2 selected, tapping it sets both indices to -1, and
    // onTouchEnded then removes the dimming.
    if (index == m_preSelItemIndex) {
        m_curSelItemIndex = m_preSelItemIndex = -1;
        item->cancelHighlight();
    } else if (item->isUnlocked()) {
        // getRestCount reads the database afresh, so the choice between selecting and buying does
        // not depend on the count last drawn.
        if (item->getRestCount() < 1) {
            openBuyItemDialog(index);
        } else {
            m_curSelItemIndex = m_preSelItemIndex = index;
        }
    }
    return true;
}

void ItemLayer::onTouchEnded(eng::Touch* touch) {
    // Nothing is selected, for instance after a second tap that onTouchBegan turned into a
    // deselection; its highlight is gone already and only the dimming is left to clear.
    if (m_preSelItemIndex == -1) {
        setDimmed(false);
        return;
    }
    const eng::Vec2 point = m_pItemsContainer ? m_pItemsContainer->convertToNodeSpace(touch->getLocation())
                                              : touch->getLocation();
    for (int i = 0; i < getItemNodeCount(); ++i) {
        ItemNode* item = getItemNode(i);
        if (!item) continue;
        if (item->getBoundingBox().containsPoint(point)) {
            item->highlight();
            setDimmed(true);
        } else {
            item->cancelHighlight();
        }
    }
}

void ItemLayer::update() {
    // The counts are the player's items in the database: redrawn after it changed.
    const uint64_t revision = DBHandler::m_instance.getUserRevision();
    // This runs every frame, so an unchanged revision skips the database reads for all slots.
    if (revision == m_shownUserRevision) return;
    m_shownUserRevision = revision;
    for (int i = 0; i < getItemNodeCount(); ++i) {
        ItemNode* item = getItemNode(i);
        if (!item) continue;
        const ItemInfo info = DBHandler::m_instance.getItemInfo(i);
        // cdPercent is a fraction and is turned round into the percentage left: 0.25 gives 75, and
        // 1 gives 0. setCount passes it to the overlay only when the count is 0.
        item->setCount(info.count, 100 - info.cdPercent * 100);
    }
}

void ItemLayer::allItemNodeCancelHighlight(bool reset) {
    // Without reset both indices survive, so the getters still report the choice although no slot
    // is highlighted.
    if (reset) m_curSelItemIndex = m_preSelItemIndex = -1;
    setDimmed(false);
    for (int i = 0; i < getItemNodeCount(); ++i)
        if (ItemNode* item = getItemNode(i)) item->cancelHighlight();
}

void ItemLayer::guideSetSelItemIndex(int index) {
    // onTouchBegan refuses touches while the owner's guide is active, so taps on the bar do not
    // change this selection then. For -1, the call below also clears m_curSelItemIndex.
    m_preSelItemIndex = index;
    if (index == -1) {
        allItemNodeCancelHighlight(true);
        return;
    }
    for (int i = 0; i < getItemNodeCount(); ++i) {
        ItemNode* item = getItemNode(i);
        if (!item) continue;
        if (i == index)
            item->highlight();
        else
            item->cancelHighlight();
    }
    setDimmed(true);
}

eng::Vec2 ItemLayer::itemCentre(int index) const {
    ItemNode* item = getItemNode(index);
    if (!item) return eng::Vec2();
    // The slot's position is taken as its lower-left corner: a corner at (100, 20) with a size of
    // 80 x 80 gives (140, 60). A missing slot gives a default Vec2.
    const eng::Vec2 corner = item->getParent()->convertToWorldSpace(item->getPosition());
    const eng::Size size = item->getContentSize();
    return eng::Vec2(corner.x + size.width / 2, corner.y + size.height / 2);
}

// These fixed indices hold only while the container keeps its slots in this order.
eng::Vec2 ItemLayer::getShovelItemPos() const { return itemCentre(0); }
eng::Vec2 ItemLayer::getBombItemPos() const { return itemCentre(1); }
eng::Vec2 ItemLayer::getRowItemPos() const { return itemCentre(2); }
eng::Vec2 ItemLayer::getMagicBarItemPos() const { return itemCentre(3); }

void ItemLayer::onSettingBtnClicked(eng::Ref* /*sender*/) {
    // The null test comes first because the later tests, and openPauseDialog after them,
    // dereference the owner.
    if (!m_owner || m_owner->guideActive || m_owner->gameState != GameLayer::STATE_PLAYING) return;
    AudioHelper::getInstance().playSoundEffect(sound::BUTTON);
    openPauseDialog();
}

// The buy dialog at full price (no listener), over the level at z-order 10.
void ItemLayer::openBuyItemDialog(int index) {
    if (BuyItemPopLayer* dialog = BuyItemPopLayer::node(index, nullptr)) m_owner->addChild(dialog, 10);
}

// The pause dialog of the owner's level, over the level at z-order 10.
void ItemLayer::openPauseDialog() {
    if (PausePopLayer* dialog = PausePopLayer::node(m_owner->getLevelID())) m_owner->addChild(dialog, 10);
}
