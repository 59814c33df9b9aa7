/*
 * Runs the scrolling level map: builds it from the layout and the level path data, keeps avatars
 * up to date and turns taps into start dialogs. scene() reads the layout and sets the focus level
 * and returning flag before the layer can enter; onEnter() then does the real setup once, in an
 * order where later steps use the level nodes made earlier. After that, notifications refresh the
 * avatars, update() holds the lower scroll edge, and the touch methods pass the chosen node's
 * index from press to release.
 */
#include "scene/WorldMapLayer.h"

#include "scene/AvatarNode.h"
#include "scene/LevelNode.h"
#include "scene/LevelNodeLoader.h"
#include "scene/ScrollView.h"
#include "scene/WorldMapLayerLoader.h"

#include "data/CGameLevelPathObj.h"
#include "database/DBHandler.h"
#include "platform/BackButtonHandler.h"
#include "scene/ExitWP8PopWindow.h"
#include "scene/StartLevelLayer.h"
#include "scene/WorldMapUILayer.h"
#include "social/FBHandler.h"
#include "social/SynLevelScore.h"
#include "utils/GameUtil.h"

#include "social/SocialNetwork.h"

#include "base/Log.h"
#include "director/Director.h"
#include "input/Touch.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "platform/NotificationCenter.h"
#include "scene/Scene.h"

#include <cstring>

namespace {
// Vertical distance between neighbouring clouds, which therefore sit at 0, 480, 960 and so on.
constexpr float CLOUD_STEP = 480.0f;
// How far past the top of the map the row of clouds must reach before it ends.
constexpr float CLOUD_MARGIN = 500.0f;
// The map is 640 points wide whatever the window's width.
constexpr float MAP_HALF_WIDTH = 320.0f;
// A bound on the clouds in case the map's height is absurd.
constexpr int MAX_CLOUDS = 1000;

social::SocialUser* currentUser() {
    return social::SocialNetwork::getInstance()->getCurrentUser();
}
} // namespace

WorldMapLayer* WorldMapLayer::create() {
    return initAndAutorelease(new WorldMapLayer());
}

// If the layout gives no map, the scene is still returned, only without a map in it.
eng::Scene* WorldMapLayer::scene(int level, bool returning) {
    eng::Scene* scene = eng::Scene::create();
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader("WorldMapLayer", WorldMapLayerLoader::create());
    library->registerNodeLoader("LevelNode", LevelNodeLoader::create());
    eng::RefPtr<eng::LayoutReader> reader = eng::LayoutReader::create(library);
    auto* layer = dynamic_cast<WorldMapLayer*>(reader->readNodeGraphFromFile(LAYOUT_FILE));
    if (!layer) {
        eng::log("WORLD MAP: \"%s\" gives no world map", LAYOUT_FILE);
        return scene;
    }
    // Both values must be set before the layer enters, because onEnter() reads the focus level and
    // the HUD added there reads both.
    layer->setFocusLevel(level);
    layer->setReturning(returning);
    scene->addChild(layer);
    return scene;
}

bool WorldMapLayer::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this)
        return false;
    if (std::strcmp(memberName, "m_pContainer") == 0) {
        m_container = node;
        return true;
    }
    if (std::strcmp(memberName, "m_pLevelNodeContainer") == 0) {
        m_levelNodeContainer = node;
        return true;
    }
    if (std::strcmp(memberName, "m_pCloudContainer") == 0) {
        m_cloudContainer = node;
        return true;
    }
    return false;
}

void WorldMapLayer::onEnter() {
    eng::Layer::onEnter();
    // Setup moves the container and adds nodes, clouds and avatars, so running it again would
    // double them; later entries stop here.
    if (m_entered)
        return;
    m_entered = true;
    ENG_ASSERT(m_container, "m_pContainer");
    ENG_ASSERT(m_levelNodeContainer, "m_pLevelNodeContainer");
    ENG_ASSERT(m_cloudContainer, "m_pCloudContainer");
    // Tested again as a plain condition, so that setup also stops where the assertions let
    // execution go on. The members are used without further checks below.
    if (!m_container || !m_levelNodeContainer || !m_cloudContainer)
        return;

    // After the scroll view's own update, so a map pushed above its bottom edge is put back
    // before the frame is drawn.
    scheduleUpdateWithPriority(1);
    setTouchEnabled(true);
    BackButtonHandler::m_instance.setCurrentListener(this);

    const eng::Size window = eng::Director::getInstance()->getWinSize();
    // The map must leave its layout parent before the scroll view can take it. The reference held
    // here keeps it alive in between, and false asks for removal without cleanup.
    eng::RefPtr<eng::Node> container = m_container;
    container->removeFromParentAndCleanup(false);
    m_scrollView = ScrollView::create(window, container.get());
    m_scrollView->setDirection(ScrollView::DIRECTION_VERTICAL);
    m_scrollView->setClippingToBounds(false);
    // Centres the 640-point map: a window 960 wide gives x = 160, one 640 wide gives 0, and a
    // narrower one gives a negative x that cuts both sides equally.
    m_scrollView->setPosition(eng::Vec2(window.width * 0.5f - MAP_HALF_WIDTH, 0));
    m_scrollView->setTouchPriority(0);
    addChild(m_scrollView.get());

    // Must be settled before buildLevelNodes(), which compares against the focus level to find the
    // focus point.
    if (m_focusLevel == 0)
        m_focusLevel = DBHandler::m_instance.getMaxPlayLevel();
    buildLevelNodes();
    // Brings the focus point to half the window's height. With a height of 960 and a point at y =
    // 1500 the offset is 480 - 1500 = -1020. A point at y = 200 gives +280, which update() brings
    // back to 0.
    m_scrollView->setContentOffset(eng::Vec2(0, window.height * 0.5f - m_focusPoint.y), false);

    // Needs the level nodes and the scroll view, since it takes the player's position from the
    // first and the map's height from the second.
    showCloudNode();

    // The avatar stands on the furthest level reached, not on the focus level, so the two can be
    // apart after an old level is replayed.
    m_ownAvatar = AvatarNode::create();
    m_ownAvatar->setPosition(positionOfLevel(DBHandler::m_instance.getMaxPlayLevel()) +
                             eng::Vec2(0, AVATAR_RAISE));
    m_container->addChild(m_ownAvatar.get());

    m_friendAvatars.clear();
    if (social::SocialUser* user = currentUser())
        m_ownAvatar->showPhoto(user->getUserPhotoPath());
    showFriendsAvatar();

    // The HUD over the map; it reads the returning flag and the focus level set above.
    m_uiLayer = WorldMapUILayer::node();
    // The HUD finds its map through getParent(), so it has to be a direct child of this layer.
    if (m_uiLayer)
        addChild(m_uiLayer.get(), UI_LAYER_Z);

    // The callbacks hold a plain pointer to this layer; onExit() removes them so that none is
    // called on a layer that is gone.
    eng::NotificationCenter* centre = eng::NotificationCenter::getInstance();
    centre->addObserver(this, "fb_logout", [this](eng::Ref* o) { fbLogout(o); });
    centre->addObserver(this, "fb_get_avatar_success", [this](eng::Ref* o) { fbAvatarNotifiction(o); });
    centre->addObserver(this, "net_fetchfriendsscore_success",
                        [this](eng::Ref* o) { netFetchFriendsScoreNotification(o); });
}

void WorldMapLayer::onExit() {
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    BackButtonHandler::m_instance.removeListener(this);
    eng::Layer::onExit();
}

// Adds the nodes in the order of the path data. Child order matters: the lookups and the touch
// code take child 0 as level 1, child 1 as level 2 and so on, so nothing else should be put into
// this container.
void WorldMapLayer::buildLevelNodes() {
    m_focusPoint = eng::Vec2(0, 0);
    int i = 0;
    for (const auto& entry : CGameLevelPathObj::getInstance().getLevelInfos()) {
        const GAMELEVELINFO& info = entry.second;
        LevelNode* node = LevelNode::node(entry.first);
        const eng::Vec2 position(info.x, CGameLevelPathObj::mapHeightOf(info));
        if (node) {
            node->setPosition(position);
            node->setVisible(true);
            m_levelNodeContainer->addChild(node);
        }
        if (i == m_focusLevel)
            m_focusPoint = position;
        ++i;
    }
}

LevelNode* WorldMapLayer::levelNodeOf(int level) const {
    if (!m_levelNodeContainer || level < 1)
        return nullptr;
    const auto& nodes = m_levelNodeContainer->getChildren();
    if (level > static_cast<int>(nodes.size()))
        return nullptr;
    // Levels count from 1 and children from 0, so level 3 is child 2. The cast gives nullptr for a
    // child of another class.
    return dynamic_cast<LevelNode*>(nodes[level - 1].get());
}

eng::Vec2 WorldMapLayer::positionOfLevel(int level) const {
    if (!m_levelNodeContainer)
        return eng::Vec2(0, 0);
    const auto& nodes = m_levelNodeContainer->getChildren();
    const int count = static_cast<int>(nodes.size());
    if (count == 0)
        return eng::Vec2(0, 0);
    // The upper limit is really reached: on a map of 40 levels, a friend whose best is 40 is
    // looked up at 41 and placed on level 40.
    if (level > count)
        level = count;
    if (level < 1)
        level = 1;
    return nodes[level - 1]->getPosition();
}

void WorldMapLayer::showCloudNode() {
    const eng::Vec2 current = positionOfLevel(DBHandler::m_instance.getMaxPlayLevel());
    const float height = m_scrollView ? m_scrollView->getScrollContentSize().height : 0.0f;
    // With a map 2000 high the limit is 2500. Clouds at 0 to 2400 pass it by, the one at 2880 is
    // added and ends the loop, so seven are made.
    for (int k = 0; k < MAX_CLOUDS; ++k) {
        eng::Node* cloud = GameUtil::loadCCBNode(CLOUD_FILE);
        if (!cloud)
            break; // logged by the reader
        const float y = k * CLOUD_STEP;
        cloud->setPosition(eng::Vec2(0, y));
        cloud->setVisible(true);
        m_cloudContainer->addChild(cloud);
        // Hides the clouds below the player's level: at y = 1000 those at 0, 480 and 960 vanish
        // and the one at 1440 is the first to show.
        if (y < current.y)
            cloud->setVisible(false);
        if (y > height + CLOUD_MARGIN)
            break;
    }
}

void WorldMapLayer::removeFriendAvatars() {
    for (auto& avatar : m_friendAvatars)
        avatar->removeFromParent();
    m_friendAvatars.clear();
}

// Rebuilds the whole set, so repeated notifications do not pile up avatars. Without a session it
// returns before removing anything; clearing on logout is left to fbLogout().
void WorldMapLayer::showFriendsAvatar() {
    if (!social::SocialNetwork::getInstance()->isSessionActive() || !m_container)
        return;
    // The old avatars go before the scores are examined, so an answer that is not an object leaves
    // the map with no friends on it.
    removeFriendAvatars();
    const Json::Value scores = SynLevelScore::m_instance.getFriendsScore();
    if (!scores.isObject())
        return;
    for (const auto& entry : FBHandler::m_instance.getFriendDictionary()) {
        if (!scores.isMember(entry.first))
            continue;
        const Json::Value& record = scores[entry.first];
        // A friend whose record has no usable "max" is left out rather than guessed.
        if (!record.isObject() || !record["max"].isIntegral())
            continue;
        const int max = record["max"].asInt();
        eng::RefPtr<AvatarNode> avatar = AvatarNode::create();
        m_friendAvatars.push_back(avatar);
        m_container->addChild(avatar.get());
        // A friend stands on the level after the best one finished: max = 7 puts the avatar on
        // level 8, raised by 85 to sit above the node.
        avatar->setPosition(positionOfLevel(max + 1) + eng::Vec2(0, AVATAR_RAISE));
        if (entry.second)
            avatar->showPhoto(entry.second->getPhotoPath());
    }
}

// Only friends are removed; the player's own avatar stays with the photo it has.
void WorldMapLayer::fbLogout(eng::Ref* /*object*/) {
    removeFriendAvatars();
}

void WorldMapLayer::fbAvatarNotifiction(eng::Ref* /*object*/) {
    if (social::SocialUser* user = currentUser()) {
        if (m_ownAvatar)
            m_ownAvatar->showPhoto(user->getUserPhotoPath());
    }
}

void WorldMapLayer::netFetchFriendsScoreNotification(eng::Ref* /*object*/) {
    showFriendsAvatar();
}

void WorldMapLayer::update(float /*dt*/) {
    if (!m_scrollView)
        return;
    const eng::Vec2 offset = m_scrollView->getContentOffset();
    // Offset 0 means the map's bottom edge is at the window's bottom, and scrolling up the map
    // makes y negative. A positive y would open a gap below, so it is set to 0 while x is kept.
    if (offset.y > 0)
        m_scrollView->setContentOffset(eng::Vec2(offset.x, 0), false);
}

// Remembers the unlocked node under the finger, or -1. The loop does not stop at a hit, so where
// boxes overlap the later child wins. The touch is claimed even without a hit.
bool WorldMapLayer::onTouchBegan(eng::Touch* touch) {
    m_touchedIndex = -1;
    if (!m_levelNodeContainer)
        return true;
    // Bounding boxes are in the coordinates of the nodes' parent, so the touch is converted to
    // that space before comparing.
    const eng::Vec2 point = m_levelNodeContainer->convertToNodeSpace(touch->getLocation());
    const auto& nodes = m_levelNodeContainer->getChildren();
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto* node = dynamic_cast<LevelNode*>(nodes[i].get());
        if (node && node->getBoundingBox().containsPoint(point) && !node->isLocked())
            m_touchedIndex = static_cast<int>(i);
    }
    return true;
}

void WorldMapLayer::onTouchEnded(eng::Touch* touch) {
    if (m_touchedIndex == -1 || !m_levelNodeContainer)
        return;
    const int index = m_touchedIndex;
    // Cleared before the checks below, so one press can open at most one dialog, whichever way the
    // method ends.
    m_touchedIndex = -1;
    const auto& nodes = m_levelNodeContainer->getChildren();
    if (index >= static_cast<int>(nodes.size()))
        return;
    auto* node = dynamic_cast<LevelNode*>(nodes[index].get());
    if (!node || node->isLocked())
        return;
    const eng::Vec2 point = m_levelNodeContainer->convertToNodeSpace(touch->getLocation());
    // The finger must be lifted over the same node it pressed; sliding off cancels the choice.
    // Child index 4 opens level 5.
    if (node->getBoundingBox().containsPoint(point))
        openStartLevel(index + 1);
}

// Opens nothing; an index left from the press is reset by the next onTouchBegan().
void WorldMapLayer::onTouchCancelled(eng::Touch* /*touch*/) {}

void WorldMapLayer::openStartLevel(int level) {
    eng::log("WORLD MAP: level %d chosen", level);
    // The dialog's z-order of 2 puts it over the HUD at 1. If it cannot be made, the tap has no
    // further effect.
    if (StartLevelLayer* dialog = StartLevelLayer::node(level))
        addChild(dialog, START_LEVEL_Z);
}

void WorldMapLayer::onBackButtonPressedCallback() {
    if (ExitWP8PopWindow* window = ExitWP8PopWindow::node())
        addChild(window);
}
