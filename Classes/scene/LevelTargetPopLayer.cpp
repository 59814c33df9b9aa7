/*
 * Shows the target icons of a level in a centred row and closes itself when the layout's animation
 * ends. node() fills the container from the map's targets, onEnter registers the dialog as the
 * animation manager's delegate, and the completion call then closes it. Without a layer, a map or
 * a container the dialog is still returned, only without icons.
 */
#include "scene/LevelTargetPopLayer.h"

#include "MosaroMap.h"
#include "gamelayer/GameLayer.h"
#include "scene/DialogLibrary.h"

#include "layout/AnimationManager.h"
#include "scene/Sprite.h"

LevelTargetPopLayer::LevelTargetPopLayer() { expectMembers({"m_pTargetContainer"}); }

// The manager may outlive the dialog, so it must not keep a pointer to it. A delegate set by
// someone else is left in place.
LevelTargetPopLayer::~LevelTargetPopLayer() {
    eng::AnimationManager* manager = eng::AnimationManager::forNode(this);
    if (manager && manager->getDelegate() == this) manager->setDelegate(nullptr);
}

LevelTargetPopLayer* LevelTargetPopLayer::create() {
    auto* layer = new LevelTargetPopLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

LevelTargetPopLayer* LevelTargetPopLayer::node(GameLayer* layer) {
    LevelTargetPopLayer* dialog = readLayout<LevelTargetPopLayer>(LAYOUT, DialogLibrary::create());
    if (!dialog) return nullptr;
    eng::Node* container = dialog->member("m_pTargetContainer");
    MosaroMap* map = layer ? layer->getMosaroMap() : nullptr;
    if (!container || !map) return dialog;
    const int n = static_cast<int>(map->targets.size());
    int i = 0;
    for (const auto& target : map->targets) {
        if (eng::Sprite* icon = eng::Sprite::create("element/" + target.first + ".png")) {
            // Icons stand 100 apart around 0: three targets give x = -100, 0 and 100.
            icon->setPosition(eng::Vec2(-50.0f * n + (i + 0.5f) * 100.0f, 0));
            icon->setScale(0.7f);
            container->addChild(icon);
        }
        ++i;
    }
    return dialog;
}

void LevelTargetPopLayer::onEnter() {
    PopWindow::onEnter();
    if (eng::AnimationManager* manager = eng::AnimationManager::forNode(this)) manager->setDelegate(this);
}

// A second sequence may complete while the dialog is already closing, and must not close it again.
void LevelTargetPopLayer::completedAnimationSequenceNamed(const char* /*name*/) {
    if (!isClosing()) closeNow();
}
