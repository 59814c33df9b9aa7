/*
 * Shows the lost-level dialog and carries out the player's choice. While node() reads the layout,
 * the reader calls back to bind the members, resolve the button names and check the bindings; the
 * level number and ranking are filled in afterwards. onEnter inspects the direct parent to pick
 * the reason text, so the dialog belongs right under the game layer. Closing leads to the world
 * map, and retry replaces the scene with a new attempt at the same level.
 */
#include "scene/FailedLevelLayer.h"

#include "database/DBHandler.h"
#include "gamelayer/GameLayer.h"
#include "platform/AudioHelper.h"
#include "scene/LayoutMembers.h"
#include "scene/LevelDialogLinks.h"
#include "scene/TopListNode.h"

#include "base/Log.h"
#include "director/Director.h"
#include "input/TouchDispatcher.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "scene/LabelBMFont.h"
#include "scene/Scene.h"

#include <cstdio>
#include <cstring>

FailedLevelLayer* FailedLevelLayer::create() {
    auto* layer = new FailedLevelLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

FailedLevelLayer* FailedLevelLayer::node(int level) {
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader("FailedLevelLayer", FailedLevelLayerLoader::loader());
    library->registerNodeLoader("TopListNode", TopListNodeLoader::loader());
    eng::LayoutReader* reader = eng::LayoutReader::create(library);
    // The cast also turns down a layout whose root is another class, which is then logged like an
    // unreadable file.
    auto* dialog = dynamic_cast<FailedLevelLayer*>(reader->readNodeGraphFromFile(LAYOUT));
    if (!dialog) {
        eng::log("FailedLevelLayer: cannot read %s", LAYOUT);
        return nullptr;
    }
    // Large enough for any int: "Level " takes 6 characters, the longest number 11 and the
    // terminator 1, 18 in all.
    char text[32];
    std::snprintf(text, sizeof text, "Level %d", level);
    if (dialog->m_pLevelNumLabel) dialog->m_pLevelNumLabel->setString(text);
    dialog->m_level = level;
    if (dialog->m_pTopListNode) dialog->m_pTopListNode->setLevel(level);
    return dialog;
}

bool FailedLevelLayer::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this) return false;
    layoutmembers::Binder bind(memberName, node, layoutmembers::LEVEL_DIALOG_SOURCE, __FUNCTION__, __LINE__);
    // The chain stops at the first bind that returns true, so the later members are not tried.
    return bind("m_pLevelNumLabel", m_pLevelNumLabel) || bind("m_pFailedInfoLabel", m_pFailedInfoLabel) ||
           bind("m_pContentNode", m_pContentNode) || bind("m_pCancelBtn", m_pCancelBtn) ||
           bind("m_pTopListNode", m_pTopListNode);
}

eng::MenuCallback FailedLevelLayer::onResolveMenuSelector(eng::Ref* target, const char* name) {
    if (target != this || std::strcmp(name, "onCancelBtnClicked") != 0) return nullptr;
    return [this](eng::Ref* sender) { onCancelBtnClicked(sender); };
}

eng::ControlCallback FailedLevelLayer::onResolveControlSelector(eng::Ref* target, const char* name) {
    if (target != this || std::strcmp(name, "onRetry") != 0) return nullptr;
    return [this](eng::Ref* sender, eng::ControlEvent event) { onRetry(sender, event); };
}

void FailedLevelLayer::onNodeLoaded(eng::Node* node, eng::NodeLoader* /*loader*/) {
    if (node != this) return;
    layoutmembers::Checker check("FailedLevelLayer", layoutmembers::LEVEL_DIALOG_SOURCE, "onAssignMember",
                                 __LINE__);
    check("m_pLevelNumLabel", m_pLevelNumLabel);
    check("m_pFailedInfoLabel", m_pFailedInfoLabel);
    check("m_pContentNode", m_pContentNode);
    check("m_pCancelBtn", m_pCancelBtn);
    check("m_pTopListNode", m_pTopListNode);
}

void FailedLevelLayer::onEnter() {
    eng::Layer::onEnter();
    setTouchEnabled(true);
    auto* game = dynamic_cast<GameLayer*>(getParent());
    // With 3 moves left, or under a parent that is not a GameLayer, the text from the layout
    // stays.
    if (game && game->getRestMove() == 0 && m_pFailedInfoLabel) m_pFailedInfoLabel->setString(OUT_OF_MOVES);
    AudioHelper::getInstance().stopBackgroundMusic();
    AudioHelper::getInstance().playSoundEffect(sound::MUSIC_LEVELFAIL);
}

void FailedLevelLayer::registerWithTouchDispatcher() {
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, DIALOG_TOUCH_PRIORITY, true);
}

// Claiming the touch is what gives the swallow flag above its effect; a touch answered with false
// would travel on to the layers below.
bool FailedLevelLayer::onTouchBegan(eng::Touch* /*touch*/) { return true; }

void FailedLevelLayer::leaveToWorldMap() {
    // The button that called us lives in this dialog: keep both until the frame ends.
    retain();
    // Balances the retain, so the extra reference lasts until the autorelease pool is drained.
    // Without it removeFromParent could free the dialog, and m_level is still read after that.
    autorelease();
    removeFromParent();
    leveldialog::replaceWithWorldMap(m_level);
}

void FailedLevelLayer::onCancelBtnClicked(eng::Ref* /*sender*/) { leaveToWorldMap(); }

void FailedLevelLayer::onRetry(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    // Cuts off the fail tune started in onEnter, which may still be playing.
    AudioHelper::getInstance().stopAllSoundEffect();
    // When no life can be spent, the lives dialog is added to the parent and this dialog is not
    // removed here, so the player can press retry again afterwards.
    if (!DBHandler::m_instance.reduceOneLife()) {
        leveldialog::addLivesDialog(getParent());
        return;
    }
    eng::Scene* next = GameLayer::scene(m_level, false);
    if (!next) {
        eng::log("FailedLevelLayer: level %d cannot be started again", m_level);
        return;
    }
    eng::Director::getInstance()->replaceScene(next);
}

FailedLevelLayerLoader* FailedLevelLayerLoader::loader() {
    auto* loader = new FailedLevelLayerLoader();
    loader->autorelease();
    return loader;
}

eng::Node* FailedLevelLayerLoader::createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) {
    return FailedLevelLayer::create();
}
