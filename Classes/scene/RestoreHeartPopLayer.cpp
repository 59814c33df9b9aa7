/*
 * Sells a full refill of lives for gems, or sends a request for a heart to friends. The layout
 * reader connects the controls by name through the two resolvers, which accept only names targeted
 * at the dialog itself. A refill press closes the dialog at once when the gems suffice, and
 * cancelling plays the exit sequence first; the shop and the reminder open while the dialog stays.
 */
#include "scene/RestoreHeartPopLayer.h"

#include "database/DBHandler.h"
#include "scene/DialogLibrary.h"
#include "scene/GemStorePopLayer.h"
#include "scene/LevelDialogLinks.h"

#include "social/SocialNetwork.h"

#include <cstring>

namespace {
constexpr const char* ASK_MESSAGE = "Give me one heart in zelvo story";
constexpr const char* ASK_TITLE = "Ask For Heart";
} // namespace

// PopWindow reads this flag on entering the stage, so it has to be set before then.
RestoreHeartPopLayer::RestoreHeartPopLayer() { m_openSound = true; }

RestoreHeartPopLayer* RestoreHeartPopLayer::create() {
    auto* layer = new RestoreHeartPopLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

RestoreHeartPopLayer* RestoreHeartPopLayer::node() {
    return readLayout<RestoreHeartPopLayer>(LAYOUT, DialogLibrary::create());
}

void RestoreHeartPopLayer::onRefillHeart() {
    if (isClosing()) return;
    playButtonSound();
    DBHandler& db = DBHandler::m_instance;
    if (db.getGemCount() >= REFILL_PRICE) {
        const LifeInfo life = db.getLifeInfo();
        // Gems are taken only after refillAllHeart reports success; at full lives it is not even
        // called. With 3 of 5 lives and 12 gems, a successful refill leaves 2 gems.
        if (life.lifeNum < life.maxLife && db.refillAllHeart()) db.addGem(-REFILL_PRICE);
        closeNow();
        return;
    }
    // The shop is added to the parent, beside this dialog, which stays open so that the player can
    // press refill again afterwards.
    if (eng::Node* parent = getParent()) {
        if (GemStorePopLayer* shop = GemStorePopLayer::node()) parent->addChild(shop, 100);
    }
}

void RestoreHeartPopLayer::onAskFriend() {
    social::SocialNetwork* network = social::SocialNetwork::getInstance();
    // Without an active session no request is sent and a reminder is shown on the parent instead.
    if (network && network->isSessionActive()) {
        const social::RequestData data{{"askheart", "1"}};
        network->sendRequestToFriends(social::SocialNetwork::REQUEST_GIFT, ASK_MESSAGE, nullptr, &data, ASK_TITLE);
    } else if (eng::Node* parent = getParent()) {
        leveldialog::addInfoDialog(parent, "Reminder", "you must connect to \nfacebook first", 1);
    }
    playButtonSound();
}

void RestoreHeartPopLayer::onCancelBtnClicked() {
    if (isClosing()) return;
    playButtonSound();
    closeWithExit();
}

eng::MenuCallback RestoreHeartPopLayer::onResolveMenuSelector(eng::Ref* target, const char* name) {
    if (target != this) return nullptr;
    if (std::strcmp(name, "onCancelBtnClicked") == 0) return [this](eng::Ref*) { onCancelBtnClicked(); };
    return nullptr;
}

eng::ControlCallback RestoreHeartPopLayer::onResolveControlSelector(eng::Ref* target, const char* name) {
    if (target != this) return nullptr;
    if (std::strcmp(name, "onRefillHeart") == 0) return [this](eng::Ref*, eng::ControlEvent) { onRefillHeart(); };
    if (std::strcmp(name, "onAskFriend") == 0) return [this](eng::Ref*, eng::ControlEvent) { onAskFriend(); };
    if (std::strcmp(name, "onUpgradeMax") == 0) return [this](eng::Ref*, eng::ControlEvent) { onUpgradeMax(); };
    return nullptr;
}
