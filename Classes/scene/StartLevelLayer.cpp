/*
 * Presents a level before it is played, handles taps on the booster row and trades a life for the
 * game scene. node() fills in everything that depends on the level number, while the boosters are
 * set in onEnter. A purchase travels through two fields: a tap notes the item in
 * m_boosterBeingBought, the buy dialog reports back to this object as its listener, and
 * m_fiveMovesBought then goes to GameLayer::scene in onPlay. Once the dialog is closing, taps and
 * buttons do nothing.
 */
#include "scene/StartLevelLayer.h"

#include "MosaroMap.h"
#include "data/ParamInfoLoader.h"
#include "database/DBHandler.h"
#include "gamelayer/GameLayer.h"
#include "platform/BackButtonHandler.h"
#include "platform/AudioHelper.h"
#include "scene/BuyItemPopLayer.h"
#include "scene/DialogLibrary.h"
#include "scene/ItemNode.h"
#include "scene/ItemTable.h"
#include "scene/RestoreHeartPopLayer.h"
#include "scene/TopListNode.h"

#include "director/Director.h"
#include "input/Touch.h"
#include "layout/LabelText.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

#include <cstdio>
#include <cstring>

StartLevelLayer::StartLevelLayer() {
    // These names are the keys later passed to member(), so a node renamed in the layout must be
    // renamed here and at its use.
    expectMembers({"m_pLevelNumLabel", "m_pStarContainer", "m_pTargetContainer", "m_pBossNodeParent",
                   "m_pContentNode", "m_pCancelBtn", "m_pBoostersContainer", "m_pTopListNode"},
                  SOURCE);
}

StartLevelLayer* StartLevelLayer::create() {
    auto* layer = new StartLevelLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

StartLevelLayer* StartLevelLayer::node(int level) {
    StartLevelLayer* dialog = readLayout<StartLevelLayer>(LAYOUT, DialogLibrary::create());
    if (!dialog) return nullptr;
    char text[32];
    std::snprintf(text, sizeof text, "Level %d", level);
    if (eng::Node* label = dialog->member("m_pLevelNumLabel")) eng::setLabelText(label, text);
    // The level must be stored before showTargets and showStars run, as both read it.
    dialog->m_level = level;
    // Clears out what the layout put into the container, so that only the icons from showTargets
    // stand there.
    if (eng::Node* targets = dialog->member("m_pTargetContainer")) targets->removeAllChildren();
    if (auto* ranking = dynamic_cast<TopListNode*>(dialog->member("m_pTopListNode"))) ranking->setLevel(level);
    dialog->showTargets();
    dialog->showStars();
    // The back key closes the dialog.
    BackButtonHandler::getInstance().setCurrentListener(dialog);
    return dialog;
}

void StartLevelLayer::showTargets() {
    eng::Node* container = member("m_pTargetContainer");
    char file[64];
    std::snprintf(file, sizeof file, "levels/level%d.tmx", m_level);
    eng::RefPtr<MosaroMap> map = MosaroMap::create(file);
    if (!map || !container) return;
    const int n = static_cast<int>(map->targets.size());
    int i = 0;
    for (const auto& target : map->targets) {
        eng::Sprite* icon = eng::Sprite::create("element/" + target.first + ".png");
        if (icon) {
            // Icons stand 90 points apart, centred on x = 5: a single one is at 5, two are at -40
            // and 50, three at -85, 5 and 95.
            icon->setPosition(eng::Vec2(50.0f - 45.0f * n + 90.0f * i, 0));
            icon->setScale(0.7f);
            container->addChild(icon);
        }
        // Counted even when the picture is missing, which leaves a gap but keeps the other icons
        // in place.
        ++i;
    }
}

void StartLevelLayer::showStars() {
    eng::Node* stars = member("m_pStarContainer");
    if (!stars) return;
    const int earned =
        ParamInfoLoader::getInstance().getStarsByLevelScore(m_level, DBHandler::m_instance.getLevelScore(m_level));
    int i = 0;
    // The children are lit from the front: with two stars earned, 0 and 1 are below 2 and show,
    // while the third is hidden.
    for (const auto& star : stars->getChildren()) star->setVisible(i++ < earned);
}

void StartLevelLayer::onEnter() {
    PopWindow::onEnter();
    eng::Node* boosters = member("m_pBoostersContainer");
    if (!boosters) return;
    int i = 0;
    for (const auto& child : boosters->getChildren()) {
        auto* booster = dynamic_cast<ItemNode*>(child.get());
        if (booster) {
            // The place in the row decides the item: child 0 is the five-move booster, child 1 is
            // item 0, child 4 is item 3. A child that is no ItemNode still uses up a place.
            if (i == 0) {
                booster->setItemIndex(itemtable::BOOSTER_PLUS_FIVE);
                // This purchase is kept in the dialog's own flag, while the other counts come from
                // the database.
                if (m_fiveMovesBought) booster->setCount(1, 100);
            } else {
                booster->setItemIndex(i - 1);
                booster->setCount(DBHandler::m_instance.getItemInfo(i - 1).count, 100);
            }
        }
        ++i;
    }
}

void StartLevelLayer::onExit() {
    // Takes back the registration made in node(), so the back key no longer reaches a dialog that
    // has left.
    BackButtonHandler::getInstance().removeListener(this);
    PopWindow::onExit();
}

bool StartLevelLayer::onTouchBegan(eng::Touch* touch) {
    eng::Node* boosters = member("m_pBoostersContainer");
    if (!boosters || isClosing()) return true;
    // Bounding boxes are in the parent's coordinates, so the touch is brought into the container's
    // space before the test.
    const eng::Vec2 point = boosters->convertToNodeSpace(touch->getLocation());
    // A copy: opening the buy dialog must not disturb the walk.
    const std::vector<eng::RefPtr<eng::Node>> children = boosters->getChildren();
    for (const auto& child : children) {
        auto* booster = dynamic_cast<ItemNode*>(child.get());
        if (!booster || !booster->getBoundingBox().containsPoint(point)) continue;
        const bool isFiveMoves = booster->getItemIndex() == itemtable::BOOSTER_PLUS_FIVE;
        // Once bought, the five moves are not offered again; the tap only shows the count of 1.
        if (m_fiveMovesBought && isFiveMoves) {
            booster->setCount(1, 100);
            break;
        }
        if (!booster->isUnlocked()) continue;
        const int rest = booster->getRestCount();
        // A tap spends nothing: with stock left it just shows the count, and with none it opens
        // the buy dialog.
        if (rest < 1) {
            m_boosterBeingBought = booster->getItemIndex();
            if (BuyItemPopLayer* buy = BuyItemPopLayer::node(m_boosterBeingBought, this)) addChild(buy, 10);
        } else {
            booster->setCount(rest, 100);
        }
    }
    return true;
}

void StartLevelLayer::onBuyItemConfirmCallback() {
    // Only the five-move purchase changes how the level starts, so other items are passed over.
    if (m_boosterBeingBought != itemtable::BOOSTER_PLUS_FIVE) return;
    m_fiveMovesBought = true;
    eng::Node* boosters = member("m_pBoostersContainer");
    if (!boosters || boosters->getChildren().empty()) return;
    // The front child is the five-move booster by the same order that onEnter relies on.
    if (auto* booster = dynamic_cast<ItemNode*>(boosters->getChildren().front().get())) booster->setCount(1, 100);
}

void StartLevelLayer::onPlay() {
    if (isClosing()) return;
    playButtonSound();
    if (DBHandler::m_instance.reduceOneLife()) {
        eng::Scene* scene = GameLayer::scene(m_level, m_fiveMovesBought);
        if (scene)
            eng::Director::getInstance()->replaceScene(scene);
        else
            eng::log("StartLevelLayer: level %d cannot be started", m_level);
        return;
    }
    // The lives dialog goes to the parent because this dialog closes right after; as a child it
    // would go with it.
    eng::Node* parent = getParent();
    if (parent) {
        if (RestoreHeartPopLayer* lives = RestoreHeartPopLayer::node()) parent->addChild(lives, 10);
    }
    closeNow();
}

void StartLevelLayer::onCancelBtnClicked() {
    if (isClosing()) return;
    playButtonSound();
    closeWithExit();
}

void StartLevelLayer::onBackButtonPressedCallback() { onCancelBtnClicked(); }

eng::MenuCallback StartLevelLayer::onResolveMenuSelector(eng::Ref* target, const char* name) {
    // Only names attached to this dialog's own root are answered, so a nested node using the same
    // name is not wired to it.
    if (target != this) return nullptr;
    if (std::strcmp(name, "onCancelBtnClicked") == 0) return [this](eng::Ref*) { onCancelBtnClicked(); };
    return nullptr;
}

eng::ControlCallback StartLevelLayer::onResolveControlSelector(eng::Ref* target, const char* name) {
    if (target != this) return nullptr;
    if (std::strcmp(name, "onPlay") == 0) return [this](eng::Ref*, eng::ControlEvent) { onPlay(); };
    return nullptr;
}
