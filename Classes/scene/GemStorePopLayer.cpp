/*
 * Turns a tap on a gem pack into a store purchase. The layout read resolves the button names to
 * onItem and onCancelBtnClicked; onItem works out the pack from the button's place in the node
 * tree and starts the purchase of the product at the same index.
 */
#include "scene/GemStorePopLayer.h"

#include "platform/IAPHandler.h"
#include "platform/StoreProducts.h"
#include "scene/DialogLibrary.h"

#include "base/Log.h"

#include <cstring>

GemStorePopLayer::GemStorePopLayer() {
    expectMembers({"m_pItemContainer"});
    m_openSound = true;
}

GemStorePopLayer* GemStorePopLayer::create() {
    auto* layer = new GemStorePopLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

GemStorePopLayer* GemStorePopLayer::node() { return readLayout<GemStorePopLayer>(LAYOUT, DialogLibrary::create()); }

void GemStorePopLayer::onItem(eng::Ref* sender) {
    eng::Node* container = member("m_pItemContainer");
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (container && button && button->getParent()) {
        // The order of the container's children must match STORE_PRODUCTS, since position is the
        // only link between them: a button inside the third child gives i = 2 and buys
        // STORE_PRODUCTS[2].
        const auto& packs = container->getChildren();
        for (size_t i = 0; i < packs.size(); ++i) {
            if (packs[i].get() != button->getParent()) continue;
            // Keeps the index inside the product table when the layout holds more packs than there
            // are products.
            if (i < static_cast<size_t>(STORE_PRODUCT_COUNT))
                IAPHandler::m_instance.testBuy(STORE_PRODUCTS[i].productId);
            else
                eng::log("PopWindow: the gem shop has no product at position %zu", i);
            break;
        }
    }
    // Played even when no pack was matched.
    playButtonSound();
}

void GemStorePopLayer::onCancelBtnClicked() {
    playButtonSound();
    closeNow();
}

eng::MenuCallback GemStorePopLayer::onResolveMenuSelector(eng::Ref* target, const char* name) {
    if (target != this) return nullptr;
    if (std::strcmp(name, "onCancelBtnClicked") == 0) return [this](eng::Ref*) { onCancelBtnClicked(); };
    return nullptr;
}

eng::ControlCallback GemStorePopLayer::onResolveControlSelector(eng::Ref* target, const char* name) {
    if (target != this) return nullptr;
    if (std::strcmp(name, "onItem") == 0) return [this](eng::Ref* sender, eng::ControlEvent) { onItem(sender); };
    return nullptr;
}
