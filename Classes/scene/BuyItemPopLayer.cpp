/*
 * Builds the purchase dialog from its layout, fills it from the item table and carries out the
 * payment. The price shown by node and the price charged by onBuy both come from priceOf with the
 * same index and listener, so they agree. Button presses reach onBuy and onCancelBtnClicked
 * through the two resolve methods, which match the names given in the layout.
 */
#include "scene/BuyItemPopLayer.h"

#include "database/DBHandler.h"
#include "gamelayer/FlurryParam.h"
#include "gamelayer/GameLayerUtil.h"
#include "scene/BuyItemListener.h"
#include "scene/DialogLibrary.h"
#include "scene/GemStorePopLayer.h"
#include "scene/ItemTable.h"

#include "layout/LabelText.h"
#include "scene/Sprite.h"

#include <cstring>

namespace {
constexpr int ITEM_PIECES = 3;
constexpr const char* BOOSTER_PROP_KEY = "Add5Moves";

// Guards the table lookups below. The booster's index lies outside the item range, so it is tested
// on its own.
bool isKnown(int index) { return index == itemtable::BOOSTER_PLUS_FIVE || (index >= 0 && index < itemtable::ITEM_COUNT); }

// "\n" written in a text stands for a line break.
std::string withLineBreaks(std::string text) {
    // Two characters shrink to one, so the search resumes at at + 1, just past the break that was
    // put in.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}
} // namespace

BuyItemPopLayer::BuyItemPopLayer() {
    expectMembers({"m_pTitleLabel", "m_pDescriptionLabel", "m_pCountDownLabel", "m_pCostLabel", "m_pLabelBuyNum",
                   "m_pIconContainer"});
    m_openSound = true;
}

BuyItemPopLayer* BuyItemPopLayer::create() {
    auto* layer = new BuyItemPopLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

int BuyItemPopLayer::priceOf(int index, bool withListener) {
    const int price = isKnown(index) ? itemtable::itemPrice(index) : 0;
    // The cast drops any fraction. With a listener, 50 gems become 30 and the booster's 20 become
    // 12.
    return withListener ? static_cast<int>(price * 0.6) : price;
}

std::string BuyItemPopLayer::titleOf(int index) {
    return isKnown(index) ? itemtable::itemName(index) : "";
}

std::string BuyItemPopLayer::descriptionOf(int index) {
    return isKnown(index) ? withLineBreaks(itemtable::itemDescription(index)) : "";
}

BuyItemPopLayer* BuyItemPopLayer::node(int index, BuyItemListener* listener) {
    BuyItemPopLayer* dialog = readLayout<BuyItemPopLayer>(LAYOUT, DialogLibrary::create());
    if (!dialog) return nullptr;
    if (eng::Node* icons = dialog->member("m_pIconContainer")) {
        // Clears whatever the layout placed in the container, so that only this item's icon shows.
        icons->removeAllChildren();
        if (eng::Sprite* icon = eng::Sprite::create(itemtable::itemIconPath(index))) icons->addChild(icon);
    }
    if (eng::Node* title = dialog->member("m_pTitleLabel")) eng::setLabelText(title, titleOf(index));
    if (eng::Node* text = dialog->member("m_pDescriptionLabel")) eng::setLabelText(text, descriptionOf(index));
    if (eng::Node* cost = dialog->member("m_pCostLabel"))
        eng::setLabelText(cost, std::to_string(priceOf(index, listener != nullptr)));
    // Both must be set before the dialog enters the stage: onEnter reads the index, and onBuy
    // reads both.
    dialog->m_listener = listener;
    dialog->m_index = index;
    return dialog;
}

void BuyItemPopLayer::onEnter() {
    PopWindow::onEnter();
    scheduleUpdate();
    // The booster isn't sold in pieces, so the label with the number bought is hidden for it.
    if (m_index == BOOSTER_INDEX) {
        if (eng::Node* count = member("m_pLabelBuyNum")) count->setVisible(false);
    }
    if (eng::Node* countDown = member("m_pCountDownLabel")) countDown->setVisible(false);
}

void BuyItemPopLayer::update(float /*dt*/) {}

void BuyItemPopLayer::onBuy() {
    // Ignores a further press while the dialog is closing, which would otherwise charge the player
    // a second time.
    if (isClosing()) return;
    playButtonSound();
    const int price = priceOf(m_index, m_listener != nullptr);
    DBHandler& db = DBHandler::m_instance;
    if (db.getGemCount() < price) {
        // The shop is added to the dialog's parent rather than to the dialog, because the dialog
        // itself closes at the end of this method.
        if (eng::Node* parent = getParent()) {
            if (GemStorePopLayer* shop = GemStorePopLayer::node()) parent->addChild(shop, 1024);
        }
    } else if (db.addGem(-price)) {
        // Reached only when addGem reports success. Otherwise nothing is handed out or reported as
        // bought, though the dialog still closes.
        FLURRYPARAM param;
        if (m_index == BOOSTER_INDEX) {
            // No item count is stored for the booster; the listener is told of the purchase
            // instead.
            if (m_listener) m_listener->onBuyItemConfirmCallback();
            param.propKey = BOOSTER_PROP_KEY;
        } else {
            // One payment adds three pieces, so the price is for the whole set, not for each
            // piece.
            db.addItemCount(m_index, ITEM_PIECES);
            param.propKey = titleOf(m_index);
        }
        GameLayerUtil::setFlurryInfo("buyProp", param);
    }
    closeNow();
}

void BuyItemPopLayer::onCancelBtnClicked() {
    if (isClosing()) return;
    playButtonSound();
    closeWithExit();
}

eng::MenuCallback BuyItemPopLayer::onResolveMenuSelector(eng::Ref* target, const char* name) {
    // Only selectors aimed at this dialog are resolved; another target or an unknown name gives
    // nullptr.
    if (target != this) return nullptr;
    if (std::strcmp(name, "onCancelBtnClicked") == 0) return [this](eng::Ref*) { onCancelBtnClicked(); };
    return nullptr;
}

eng::ControlCallback BuyItemPopLayer::onResolveControlSelector(eng::Ref* target, const char* name) {
    if (target != this) return nullptr;
    if (std::strcmp(name, "onBuy") == 0) return [this](eng::Ref*, eng::ControlEvent) { onBuy(); };
    return nullptr;
}
