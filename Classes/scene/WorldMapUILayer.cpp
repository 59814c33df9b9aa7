/*
 * Drives the bar over the world map: lives, countdown, gems, message counter, social buttons and
 * what follows a return from a level. node() reads the layout and reports missing members, but
 * still hands out an incomplete HUD, so later code tests members before use. onEnter() subscribes
 * to notifications, sets the first state and, when the parent map says the player is returning,
 * handles that once. From then on update() copies the figures from DBHandler every frame, while
 * login and request notifications switch the social parts.
 */
#include "scene/WorldMapUILayer.h"

#include "scene/GemStorePopLayer.h"
#include "scene/LayoutMembers.h"
#include "scene/MessagePopLayer.h"
#include "scene/RateAppLayer.h"
#include "scene/RestoreHeartPopLayer.h"
#include "scene/SetingPopLayer.h"
#include "scene/WorldMapLayer.h"
#include "scene/WorldMapUILayerLoader.h"

#include "data/ParamInfoLoader.h"
#include "database/DBHandler.h"
#include "platform/AudioHelper.h"
#include "platform/PlatFormUtil.h"
#include "utils/GameUtil.h"

#include "social/HeartMessages.h"
#include "social/SocialNetwork.h"

#include "base/Log.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "platform/NotificationCenter.h"
#include "scene/LabelBMFont.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* SOURCE = "Classes/scene/WorldMapUILayer.cpp";

// Levels up to this one never lead to a prompt or an advertisement on return.
constexpr int LAST_QUIET_LEVEL = 2;
// From this level on a return asks for the rating (chance permitting).
constexpr int FIRST_RATING_LEVEL = 5;
// From this level on every return shows an advertisement unless the prompt shows.
constexpr int FIRST_ALWAYS_AD_LEVEL = 30;

// The chance in 100 that a return from the level offers the rating prompt: the further the
// player has come, the likelier.
int ratingChance(int level) {
    // Tested from the highest threshold down, so the first match decides: level 51 gives 30, level
    // 50 gives 25 and level 24 gives 20.
    if (level >= 51)
        return 30;
    if (level >= 25)
        return 25;
    return 20;
}

social::SocialNetwork* network() {
    return social::SocialNetwork::getInstance();
}

// Accepts null because a member may be missing from the layout; callers can pass bound fields
// unchecked.
void showNode(eng::Node* node, bool visible) {
    if (node)
        node->setVisible(visible);
}

void setNumber(eng::LabelBMFont* label, int value) {
    if (label)
        label->setString(std::to_string(value));
}

} // namespace

WorldMapUILayer* WorldMapUILayer::create() {
    return initAndAutorelease(new WorldMapUILayer());
}

// Returns nullptr when the layout cannot be read or its root is of another class; the map then
// runs without a HUD.
WorldMapUILayer* WorldMapUILayer::node() {
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader(CLASS_NAME, WorldMapUILayerLoader::create());
    eng::RefPtr<eng::LayoutReader> reader = eng::LayoutReader::create(library);
    auto* layer = dynamic_cast<WorldMapUILayer*>(reader->readNodeGraphFromFile(LAYOUT_FILE));
    if (!layer) {
        eng::log("MAP HUD: \"%s\" gives no map HUD", LAYOUT_FILE);
        return nullptr;
    }
    // The result is not used: a missing member is no reason to give up the HUD.
    layer->checkMembers();
    return layer;
}

bool WorldMapUILayer::checkMembers() const {
    const layoutmembers::Checker check("WorldMapUILayer", SOURCE, "checkMembers", __LINE__);
    bool all = check("m_pLifeTimeLabel", m_pLifeTimeLabel);
    // The check stands left of && on purpose. With all on the left, the first missing member would
    // skip the remaining checks and they would go unreported.
    all = check("m_pLifeLabel", m_pLifeLabel) && all;
    all = check("m_pGemLabel", m_pGemLabel) && all;
    all = check("m_pMsgLabel", m_pMsgLabel) && all;
    all = check("m_pMsgContainer", m_pMsgContainer) && all;
    all = check("m_pMsgLabelContainer", m_pMsgLabelContainer) && all;
    all = check("m_pFBNotActiveNode", m_pFBNotActiveNode) && all;
    all = check("m_pFBActiveNode", m_pFBActiveNode) && all;
    return all;
}

bool WorldMapUILayer::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this)
        return false;
    const layoutmembers::Binder bind(memberName, node, SOURCE, "onAssignMember", __LINE__);
    // Evaluation ends at the first bind that returns true, so each name reaches one field at most;
    // an unknown name gives false.
    return bind("m_pLifeTimeLabel", m_pLifeTimeLabel) || bind("m_pLifeLabel", m_pLifeLabel) ||
           bind("m_pGemLabel", m_pGemLabel) || bind("m_pMsgLabel", m_pMsgLabel) ||
           bind("m_pMsgContainer", m_pMsgContainer) || bind("m_pMsgLabelContainer", m_pMsgLabelContainer) ||
           bind("m_pFBNotActiveNode", m_pFBNotActiveNode) || bind("m_pFBActiveNode", m_pFBActiveNode);
}

// Covers the plain menu buttons, while onFacebook and onMessage are control events and are
// resolved in the next method. Unknown names give nullptr.
eng::MenuCallback WorldMapUILayer::onResolveMenuSelector(eng::Ref* target, const char* name) {
    if (target != this)
        return nullptr;
    const std::string n = name;
    if (n == "onSettingBtnClicked")
        return [this](eng::Ref* sender) { onSettingBtnClicked(sender); };
    if (n == "onAddGemBtnClicked")
        return [this](eng::Ref* sender) { onAddGemBtnClicked(sender); };
    if (n == "onAddHeartBtnClicked")
        return [this](eng::Ref* sender) { onAddHeartBtnClicked(sender); };
    return nullptr;
}

eng::ControlCallback WorldMapUILayer::onResolveControlSelector(eng::Ref* target, const char* name) {
    if (target != this)
        return nullptr;
    const std::string n = name;
    if (n == "onFacebook")
        return [this](eng::Ref* sender, eng::ControlEvent event) { onFacebook(sender, event); };
    if (n == "onMessage")
        return [this](eng::Ref* sender, eng::ControlEvent event) { onMessage(sender, event); };
    return nullptr;
}

void WorldMapUILayer::onEnter() {
    eng::Layer::onEnter();
    scheduleUpdate();
    eng::NotificationCenter* centre = eng::NotificationCenter::getInstance();
    // The observers are in place before checkIncomingRequests() is called below, so even an answer
    // that came at once would be received.
    centre->addObserver(this, "fb_login_success", [this](eng::Ref* o) { fbLoginSuccess(o); });
    centre->addObserver(this, "fb_incomingRequest",
                        [this](eng::Ref* o) { fbRequestIncomingNotification(o); });

    // The counter stays hidden until an answer has been counted, so no number from the layout file
    // is shown as if it were real.
    showNode(m_pMsgLabelContainer.get(), false);
    const bool open = network()->isSessionActive();
    showSession(open);
    // The answer comes back as "fb_incomingRequest" and sets the message counter.
    if (open)
        network()->checkIncomingRequests();
    setNumber(m_pGemLabel.get(), DBHandler::m_instance.getGemCount());

    // The HUD may also be placed under another parent; the cast then gives null and the return
    // handling is skipped.
    auto* map = dynamic_cast<WorldMapLayer*>(getParent());
    if (map && map->isReturning() && !m_returnHandled) {
        // The map's returning flag stays set, so this separate flag is what stops a second
        // onEnter() from repeating the prompt or advertisement.
        m_returnHandled = true;
        returnFromLevel(map->getFocusLevel());
    }
}

// Undoes what onEnter() set up, the observers and the frame update, so that the pair can run again
// on a later entry.
void WorldMapUILayer::onExit() {
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    unscheduleUpdate();
    eng::Layer::onExit();
}

// The two nodes are switched as opposites, so that one of them shows at a time.
void WorldMapUILayer::showSession(bool open) {
    showNode(m_pFBActiveNode.get(), open);
    showNode(m_pFBNotActiveNode.get(), !open);
}

void WorldMapUILayer::returnFromLevel(int level) {
    AudioHelper& audio = AudioHelper::getInstance();
    // Sounds and music are reset for every return, including the quiet levels, which leave just
    // after this.
    audio.stopAllSoundEffect();
    audio.stopBackgroundMusic();
    audio.playBackgroundMusic(sound::MUSIC_MAP);
    if (level <= LAST_QUIET_LEVEL)
        return;

    // The stars are worked out from the score stored for the level, not from a result passed in by
    // the level just played.
    const int stars = ParamInfoLoader::getInstance().getStarsByLevelScore(
        level, DBHandler::m_instance.getLevelScore(level));
    // Levels 3 to 29 need at least one star for an advertisement; from 30 on it is wanted even
    // with none.
    const bool adWanted = level >= FIRST_ALWAYS_AD_LEVEL || stars >= 1;
    bool ratingShown = false;
    if (level >= FIRST_RATING_LEVEL && !DBHandler::m_instance.isRateApp() && stars >= 1) {
        const int draw = GameUtil::randomNumber(0, 100);
        // At level 30 the chance is 25, so a draw of 24 shows the prompt and a draw of 25 does
        // not.
        if (draw < ratingChance(level)) {
            if (RateAppLayer* prompt = RateAppLayer::node()) {
                addChild(prompt, DIALOG_Z);
                // Set only once the prompt really exists, so a prompt that cannot be loaded still
                // leaves room for the advertisement.
                ratingShown = true;
            }
        }
    }
    eng::log("MAP HUD: back from level %d with %d stars: %s", level, stars,
             ratingShown ? "rating prompt"
             : adWanted  ? "advertisement"
                         : "nothing");
    // The prompt and the advertisement exclude each other. Level 10 with 2 stars gives one or the
    // other, level 4 with 1 star the advertisement, and level 4 with no stars neither.
    if (adWanted && !ratingShown)
        PlatFormUtil::showInterstitialAd();
}

void WorldMapUILayer::update(float /*dt*/) {
    updateLabels();
}

// Reads the stored values afresh each frame, so gems or lives changed by a dialog appear without
// that dialog having to tell the HUD.
void WorldMapUILayer::updateLabels() {
    const LifeInfo life = DBHandler::m_instance.getLifeInfo();
    setNumber(m_pLifeLabel.get(), life.lifeNum);
    if (m_pLifeTimeLabel) {
        char text[32];
        // Seconds become minutes and seconds with leading zeros: 125 gives 02:05. Minutes are not
        // carried into hours, so 3725 gives 62:05.
        std::snprintf(text, sizeof text, "%02d:%02d", life.nextLifeSec / 60, life.nextLifeSec % 60);
        m_pLifeTimeLabel->setString(text);
    }
    setNumber(m_pGemLabel.get(), DBHandler::m_instance.getGemCount());
}

// The pending list can hold requests of other kinds, so its size cannot serve as the counter.
int WorldMapUILayer::countHeartMessages(const std::vector<social::SocialRequest*>& requests) {
    int count = 0;
    for (const social::SocialRequest* request : requests) {
        if (heartmessages::isHeartMessage(request))
            ++count;
    }
    return count;
}

void WorldMapUILayer::fbRequestIncomingNotification(eng::Ref* /*object*/) {
    social::SocialRequestManager* manager = network()->getRequestManager();
    // No request manager counts as no messages, which hides the message button and its counter
    // together.
    const int count = manager ? countHeartMessages(manager->getPendingRequests()) : 0;
    showNode(m_pMsgContainer.get(), count > 0);
    showNode(m_pMsgLabelContainer.get(), count > 0);
    // At zero the label keeps its old text, which does no harm because its container has just been
    // hidden.
    if (count > 0)
        setNumber(m_pMsgLabel.get(), count);
}

void WorldMapUILayer::fbLoginSuccess(eng::Ref* /*object*/) {
    // The switch to the connected state happens on each login; only the gems below depend on the
    // stored flag.
    showSession(true);
    // The first connection ever is rewarded; the flag makes sure it is rewarded once.
    if (!DBHandler::m_instance.isConnectedFaceBook()) {
        DBHandler::m_instance.setConnectFaceBookFlag();
        DBHandler::m_instance.addGem(FIRST_LOGIN_GEMS);
    }
}

void WorldMapUILayer::onAddHeartBtnClicked(eng::Ref* /*sender*/) {
    AudioHelper::getInstance().playSoundEffect(sound::BUTTON);
    // No dialog is added if its layout cannot be loaded; the other buttons here treat a null
    // dialog the same way.
    if (RestoreHeartPopLayer* dialog = RestoreHeartPopLayer::node())
        addChild(dialog);
}

void WorldMapUILayer::onAddGemBtnClicked(eng::Ref* /*sender*/) {
    AudioHelper::getInstance().playSoundEffect(sound::BUTTON);
    if (GemStorePopLayer* dialog = GemStorePopLayer::node())
        addChild(dialog, DIALOG_Z);
}

void WorldMapUILayer::onSettingBtnClicked(eng::Ref* /*sender*/) {
    AudioHelper::getInstance().playSoundEffect(sound::BUTTON);
    if (SetingPopLayer* dialog = SetingPopLayer::node())
        addChild(dialog);
}

void WorldMapUILayer::onMessage(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    AudioHelper::getInstance().playSoundEffect(sound::BUTTON);
    openMessageDialog();
}

void WorldMapUILayer::openMessageDialog() {
    if (MessagePopLayer* dialog = MessagePopLayer::node())
        addChild(dialog);
}

// One handler serves both states: with an open session it invites friends, otherwise it starts the
// login. A successful login is picked up by fbLoginSuccess(), and a later press then takes the
// invite branch.
void WorldMapUILayer::onFacebook(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    social::SocialNetwork* net = network();
    if (net->isSessionActive())
        net->sendRequestToFriends(social::SocialNetwork::REQUEST_INVITE, INVITE_MESSAGE, nullptr, nullptr,
                                  INVITE_TITLE);
    else
        net->login(false);
}
