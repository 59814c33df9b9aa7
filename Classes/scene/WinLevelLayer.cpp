/*
 * Builds the dialog for a won level from its layout file, fills in the result and carries out the
 * player's choice. node() registers the loaders and reads the layout; the reader then works
 * through the loader and the resolver methods to create the layer, bind its members and connect
 * its buttons. Only after that does node() store level, score and stars, which sharing and leaving
 * read later. Both ways out run through leaveToWorldMap(), while sharing leaves the dialog open.
 */
#include "scene/WinLevelLayer.h"

#include "platform/AudioHelper.h"
#include "scene/LayoutMembers.h"
#include "scene/LevelDialogLinks.h"
#include "scene/TopListNode.h"
#include "social/ScoreServerConfig.h"
#include "social/SocialNetwork.h"

#include "base/Log.h"
#include "input/TouchDispatcher.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "scene/LabelBMFont.h"

#include <cstdio>
#include <cstring>

WinLevelLayer* WinLevelLayer::create() {
    auto* layer = new WinLevelLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

// The loaders have to be registered before the file is read, because the reader makes its nodes
// through this library. A failed read and a root node of another class both end in the nullptr
// branch, since dynamic_cast yields null for each.
WinLevelLayer* WinLevelLayer::node(int level, int score, int stars) {
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader("WinLevelLayer", WinLevelLayerLoader::loader());
    library->registerNodeLoader("TopListNode", TopListNodeLoader::loader());
    eng::LayoutReader* reader = eng::LayoutReader::create(library);
    auto* dialog = dynamic_cast<WinLevelLayer*>(reader->readNodeGraphFromFile(LAYOUT));
    if (!dialog) {
        eng::log("WinLevelLayer: cannot read %s", LAYOUT);
        return nullptr;
    }
    char text[32];
    std::snprintf(text, sizeof text, "Level %d", level);
    // Bound members may be missing from the layout, so each is tested before use and a damaged
    // layout costs only the part concerned.
    if (dialog->m_pLevelNumLabel) dialog->m_pLevelNumLabel->setString(text);
    dialog->m_level = level;
    dialog->m_score = score;
    dialog->m_stars = stars;
    std::snprintf(text, sizeof text, "%d", score);
    if (dialog->m_pScoreLabel) dialog->m_pScoreLabel->setString(text);
    if (dialog->m_pTopListNode) dialog->m_pTopListNode->setLevel(level);
    if (dialog->m_pStarContainer) {
        int i = 0;
        // Stars light up in child order: with stars = 2 the children 0 and 1 are shown and child 2
        // is hidden. With 0 all are hidden.
        for (const auto& star : dialog->m_pStarContainer->getChildren()) star->setVisible(i++ < stars);
    }
    return dialog;
}

bool WinLevelLayer::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this) return false;
    layoutmembers::Binder bind(memberName, node, layoutmembers::LEVEL_DIALOG_SOURCE, __FUNCTION__, __LINE__);
    // The chain stops at the first bind that returns true; a name that matches none yields false.
    return bind("m_pLevelNumLabel", m_pLevelNumLabel) || bind("m_pStarContainer", m_pStarContainer) ||
           bind("m_pScoreLabel", m_pScoreLabel) || bind("m_pContentNode", m_pContentNode) ||
           bind("m_pCancelBtn", m_pCancelBtn) || bind("m_pTopListNode", m_pTopListNode);
}

// The returned callback captures this as a plain pointer and does not keep the dialog alive, so it
// must not be called after the dialog is destroyed.
eng::MenuCallback WinLevelLayer::onResolveMenuSelector(eng::Ref* target, const char* name) {
    if (target != this || std::strcmp(name, "onCancelBtnClicked") != 0) return nullptr;
    return [this](eng::Ref* sender) { onCancelBtnClicked(sender); };
}

eng::ControlCallback WinLevelLayer::onResolveControlSelector(eng::Ref* target, const char* name) {
    if (target != this) return nullptr;
    if (std::strcmp(name, "onNext") == 0)
        return [this](eng::Ref* sender, eng::ControlEvent event) { onNext(sender, event); };
    if (std::strcmp(name, "onShare") == 0)
        return [this](eng::Ref* sender, eng::ControlEvent event) { onShare(sender, event); };
    return nullptr;
}

void WinLevelLayer::onNodeLoaded(eng::Node* node, eng::NodeLoader* /*loader*/) {
    // Calls about other nodes are ignored, so the check runs on the dialog's own fields.
    if (node != this) return;
    layoutmembers::Checker check("WinLevelLayer", layoutmembers::LEVEL_DIALOG_SOURCE, "onAssignMember", __LINE__);
    check("m_pLevelNumLabel", m_pLevelNumLabel);
    check("m_pStarContainer", m_pStarContainer);
    check("m_pScoreLabel", m_pScoreLabel);
    check("m_pContentNode", m_pContentNode);
    check("m_pCancelBtn", m_pCancelBtn);
    check("m_pTopListNode", m_pTopListNode);
}

void WinLevelLayer::onEnter() {
    eng::Layer::onEnter();
    setTouchEnabled(true);
}

void WinLevelLayer::registerWithTouchDispatcher() {
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, DIALOG_TOUCH_PRIORITY, true);
}

// The touch position is not tested, so touches beside the visible panel are claimed too.
bool WinLevelLayer::onTouchBegan(eng::Touch* /*touch*/) { return true; }

std::string WinLevelLayer::shareMessage(int level, int score, int stars) {
    char text[128];
    // The fixed words take 48 characters and three ints at most 11 each, 81 in all, so 128 bytes
    // hold any result without cutting.
    std::snprintf(text, sizeof text, "I just completed level %d, scored %d and got %d stars.", level, score, stars);
    return text;
}

void WinLevelLayer::leaveToWorldMap() {
    // The button that called us lives in this dialog: keep both until the frame ends.
    retain();
    autorelease();
    // Removal can drop the last outside reference, yet m_level is read afterwards; this is why the
    // retain has to come first.
    removeFromParent();
    leveldialog::replaceWithWorldMap(m_level);
}

void WinLevelLayer::onNext(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) { leaveToWorldMap(); }

void WinLevelLayer::onCancelBtnClicked(eng::Ref* /*sender*/) { leaveToWorldMap(); }

void WinLevelLayer::onShare(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    AudioHelper::getInstance().playSoundEffect(sound::BUTTON);
    social::SocialNetwork* network = social::SocialNetwork::getInstance();
    if (network->isSessionActive()) {
        // The text is built from the values node() stored, and the same string fills two arguments
        // of the post.
        const std::string message = shareMessage(m_level, m_score, m_stars);
        network->postOnWall("Zelvo Story", "Level Completed", message, message,
                            ScoreServerConfig::badgeIconUrl(m_level), "");
        return;
    }
    leveldialog::addInfoDialog(getParent(), "Reminder", "you must connect to \nfacebook first", 1);
}

WinLevelLayerLoader* WinLevelLayerLoader::loader() {
    auto* loader = new WinLevelLayerLoader();
    loader->autorelease();
    return loader;
}

// The new layer's members are still null here; they are filled in through onAssignMember() as the
// reader goes on.
eng::Node* WinLevelLayerLoader::createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) {
    return WinLevelLayer::create();
}
