/*
 * Shows the level's targets with the collected counts and sells further moves for gems. node()
 * reads the layout, remembers the level and fills the target row from its map; the two button
 * handlers then either give the moves to that level or put the failed-level dialog in this one's
 * place.
 */
#include "scene/OutMovePopLayer.h"

#include "MosaroMap.h"
#include "database/DBHandler.h"
#include "gamelayer/GameLayer.h"
#include "scene/DialogLibrary.h"
#include "scene/FailedLevelLayer.h"
#include "scene/GemStorePopLayer.h"
#include "scene/LevelTargetNode.h"

#include <cstring>

OutMovePopLayer::OutMovePopLayer() {
    expectMembers({"m_pTargetContainer"});
    m_openSound = true;
}

OutMovePopLayer* OutMovePopLayer::create() {
    auto* layer = new OutMovePopLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

OutMovePopLayer* OutMovePopLayer::node(GameLayer* layer) {
    OutMovePopLayer* dialog = readLayout<OutMovePopLayer>(LAYOUT, DialogLibrary::create());
    if (!dialog) return nullptr;
    dialog->m_owner = layer;
    eng::Node* container = dialog->member("m_pTargetContainer");
    MosaroMap* map = layer ? layer->getMosaroMap() : nullptr;
    // Without a container or a map the dialog is still returned, just with no targets in it.
    if (!container || !map) return dialog;
    const int n = static_cast<int>(map->targets.size());
    int i = 0;
    for (const auto& target : map->targets) {
        LevelTargetNode* node = LevelTargetNode::node(target.first, target.second, false);
        if (node) {
            // Centres the row on x = 0 with 90 between neighbours: 3 targets stand at -135 + 45 =
            // -90, 0 and 90, and 2 targets at -45 and 45.
            node->setPosition(eng::Vec2(-45.0f * n + (i + 0.5f) * 90.0f, 0));
            if (eng::Node* background = node->getBG()) background->setVisible(false);
            node->setScale(1.2f);
            // Looked up with find(), so a kind not collected yet counts as 0 and no entry is added
            // to the level's own table.
            auto found = layer->collected.find(target.first);
            const int collected = found == layer->collected.end() ? 0 : found->second;
            node->setCollectCount(collected);
            if (collected < node->getTargetCount()) node->showFailedFlag();
            container->addChild(node);
        }
        // Counted even when the node could not be made, which keeps the other targets in their
        // places.
        ++i;
    }
    return dialog;
}

void OutMovePopLayer::onPlayOnWithMoney() {
    if (isClosing()) return;
    playButtonSound();
    DBHandler& db = DBHandler::m_instance;
    // Exactly 20 gems are enough; with 19 the shop opens as a child of this dialog, which stays
    // for another try.
    if (db.getGemCount() < PLAY_ON_PRICE) {
        if (GemStorePopLayer* shop = GemStorePopLayer::node()) addChild(shop, 1024);
        return;
    }
    // Payment comes before the moves: when the gems cannot be taken, nothing is given and the
    // offer stays open.
    if (!db.addGem(-PLAY_ON_PRICE)) return;
    if (m_owner) m_owner->add5MovesPlayOn();
    closeNow();
}

void OutMovePopLayer::onCancelBtnClicked() {
    if (isClosing()) return;
    playButtonSound();
    // The failed-level dialog is added before closeNow(), which takes this one off its parent.
    if (eng::Node* parent = getParent()) {
        const int level = m_owner ? m_owner->getLevelID() : 0;
        if (FailedLevelLayer* failed = FailedLevelLayer::node(level)) parent->addChild(failed, 10);
    }
    closeNow();
}

eng::MenuCallback OutMovePopLayer::onResolveMenuSelector(eng::Ref* target, const char* name) {
    if (target != this) return nullptr;
    if (std::strcmp(name, "onCancelBtnClicked") == 0) return [this](eng::Ref*) { onCancelBtnClicked(); };
    return nullptr;
}

eng::ControlCallback OutMovePopLayer::onResolveControlSelector(eng::Ref* target, const char* name) {
    if (target != this) return nullptr;
    if (std::strcmp(name, "Add5MovesPlayOn") == 0)
        return [this](eng::Ref*, eng::ControlEvent) { onPlayOnWithMoney(); };
    return nullptr;
}
