/*
 * Builds the settings dialog from its layout, mirrors the audio switches and the social session in
 * node visibility, and turns button events into calls on the audio, social and mail services.
 * While the layout is read, onAssignMember fills the node pointers and the two resolve methods
 * hand out handlers by name; node() then sets the icons. The session part waits for onEnter, which
 * reads the present state once and then follows three notifications until onExit. The login and
 * logout buttons switch no nodes themselves: that happens when a notification comes in.
 */
#include "scene/SetingPopLayer.h"

#include "platform/AudioHelper.h"
#include "platform/PlatFormUtil.h"
#include "scene/InfoPopLayer.h"
#include "scene/SetingPopLayerLoader.h"

#include "platform/NotificationCenter.h"
#include "scene/LabelBMFont.h"
#include "social/SocialNetwork.h"

namespace {
social::SocialNetwork* network() {
    return social::SocialNetwork::getInstance();
}

// Any layout member may be unbound, so a null node is skipped here and callers pass their pointers
// untested.
void showNode(eng::Node* node, bool visible) {
    if (node)
        node->setVisible(visible);
}
} // namespace

SetingPopLayer::SetingPopLayer() {
    m_openSound = true;
}

// A layer whose init fails is deleted directly, because it has not been given to the autorelease
// pool yet. A good one comes back autoreleased, so the caller must add it to a parent or retain
// it.
SetingPopLayer* SetingPopLayer::create() {
    auto* layer = new SetingPopLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

SetingPopLayer* SetingPopLayer::node() {
    SetingPopLayer* layer =
        readLayout<SetingPopLayer>(LAYOUT_FILE, CLASS_NAME, SetingPopLayerLoader::create());
    if (!layer)
        return nullptr;
    // The checks come after the read, when every name in the layout has been offered to
    // onAssignMember. The code below still tests the pointers before using them.
    checkMember(layer->m_pFBNode.get(), "SetingPopLayer: m_pFBNode");
    checkMember(layer->m_pGuestNode.get(), "SetingPopLayer: m_pGuestNode");
    checkMember(layer->m_pFbIdLabel.get(), "SetingPopLayer: m_pFbIdLabel");
    checkMember(layer->m_pMusicOffIcon.get(), "SetingPopLayer: m_pMusicOffIcon");
    checkMember(layer->m_pMusicOnIcon.get(), "SetingPopLayer: m_pMusicOnIcon");
    checkMember(layer->m_pSoundOffIcon.get(), "SetingPopLayer: m_pSoundOffIcon");
    checkMember(layer->m_pSoundOnIcon.get(), "SetingPopLayer: m_pSoundOnIcon");
    layer->updateIcons();
    return layer;
}

// The two icons of a pair get opposite values, so one of each shows: with music on and sound off,
// these are the music-on and the sound-off icon.
void SetingPopLayer::updateIcons() {
    const bool music = AudioHelper::getInstance().isMusicOn();
    const bool sound = AudioHelper::getInstance().isSoundOn();
    showNode(m_pMusicOffIcon.get(), !music);
    showNode(m_pMusicOnIcon.get(), music);
    showNode(m_pSoundOffIcon.get(), !sound);
    showNode(m_pSoundOnIcon.get(), sound);
}

void SetingPopLayer::onEnter() {
    PopWindow::onEnter();
    // The session can change while the dialog is off the stage, so it is asked on every entry and
    // not when the layout is read.
    const bool open = network()->isSessionActive();
    showSession(open);
    if (open)
        showUserId();
    eng::NotificationCenter* center = eng::NotificationCenter::getInstance();
    // These lambdas hold a raw this, which ties them to the removal in onExit. Login and user
    // details are separate events: the first only swaps the two nodes, the second writes the id.
    center->addObserver(this, "fb_login_success", [this](eng::Ref* o) { fbLoginSuccess(o); });
    center->addObserver(this, "fb_getdetail_success", [this](eng::Ref* o) { fbfectchDetail(o); });
    center->addObserver(this, "fb_logout", [this](eng::Ref* o) { fbLogout(o); });
}

void SetingPopLayer::onExit() {
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    PopWindow::onExit();
}

void SetingPopLayer::showSession(bool open) {
    showNode(m_pFBNode.get(), open);
    showNode(m_pGuestNode.get(), !open);
}

void SetingPopLayer::showUserId() {
    social::SocialUser* user = network()->getCurrentUser();
    // Without a current user the label keeps its text; fbfectchDetail comes back here when the
    // details arrive.
    if (user && m_pFbIdLabel)
        m_pFbIdLabel->setString(user->getProfileID());
}

bool SetingPopLayer::onAssignMember(eng::Ref* /*target*/, const char* name, eng::Node* node) {
    return bindMember(name, "m_pFBNode", node, m_pFBNode) ||
           bindMember(name, "m_pGuestNode", node, m_pGuestNode) ||
           bindMember(name, "m_pFbIdLabel", node, m_pFbIdLabel) ||
           bindMember(name, "m_pMusicOffIcon", node, m_pMusicOffIcon) ||
           bindMember(name, "m_pMusicOnIcon", node, m_pMusicOnIcon) ||
           bindMember(name, "m_pSoundOffIcon", node, m_pSoundOffIcon) ||
           bindMember(name, "m_pSoundOnIcon", node, m_pSoundOnIcon);
}

eng::MenuCallback SetingPopLayer::onResolveMenuSelector(eng::Ref* /*target*/, const char* name) {
    if (std::string(name) == "onCancelBtnClicked")
        return [this](eng::Ref* sender) { onCancelBtnClicked(sender); };
    return nullptr;
}

eng::ControlCallback SetingPopLayer::onResolveControlSelector(eng::Ref* /*target*/, const char* name) {
    using Handler = void (SetingPopLayer::*)(eng::Ref*, eng::ControlEvent);
    // A new control button needs a row here, with the name exactly as the layout spells it. The
    // table is built once and shared; the object enters only through the this captured below.
    static const std::pair<const char*, Handler> handlers[] = {
        {"onMusic", &SetingPopLayer::onMusic},         {"onSound", &SetingPopLayer::onSound},
        {"onConnactUs", &SetingPopLayer::onConnactUs}, {"onDisconnect", &SetingPopLayer::onDisconnect},
        {"onConnect", &SetingPopLayer::onConnect},
    };
    for (const auto& entry : handlers) {
        if (std::string(name) == entry.first) {
            Handler handler = entry.second;
            return [this, handler](eng::Ref* sender, eng::ControlEvent event) {
                (this->*handler)(sender, event);
            };
        }
    }
    return nullptr;
}

void SetingPopLayer::onSound(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    AudioHelper& audio = AudioHelper::getInstance();
    // The new state comes from the stored switch and not from the icons. From sound on, on becomes
    // false, the volume 0.0 and the off icon appears. SplashLayer::initParam uses the same mapping
    // to 1.0 or 0.0 at start-up.
    const bool on = !audio.isSoundOn();
    audio.setSoundOn(on);
    audio.setEffectsVolume(on ? 1.0f : 0.0f);
    showNode(m_pSoundOffIcon.get(), !on);
    showNode(m_pSoundOnIcon.get(), on);
    // At the new volume: switching sound off silences this very click.
    playButtonSound();
}

void SetingPopLayer::onMusic(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    AudioHelper& audio = AudioHelper::getInstance();
    const bool on = !audio.isMusicOn();
    audio.setMusicOn(on);
    audio.setBackgroundMusicVolume(on ? 1.0f : 0.0f);
    showNode(m_pMusicOffIcon.get(), !on);
    showNode(m_pMusicOnIcon.get(), on);
    // The click follows the effects volume, so switching the music off does not silence it.
    playButtonSound();
}

void SetingPopLayer::onConnect(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    network()->login(false);
    playButtonSound();
}

void SetingPopLayer::onDisconnect(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    // The confirmation becomes a sibling of this dialog, not a child, so without a parent nothing
    // is asked. No logout happens here; the nodes change when "fb_logout" arrives.
    if (eng::Node* parent = getParent()) {
        if (InfoPopLayer* confirm = InfoPopLayer::node("Reminder", "Do you want to \nlogout facebook", 0))
            parent->addChild(confirm);
    }
    playButtonSound();
}

void SetingPopLayer::onConnactUs(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    playButtonSound();
    PlatFormUtil::sendMail();
}

void SetingPopLayer::onCancelBtnClicked(eng::Ref* /*sender*/) {
    playButtonSound();
    closeWithExit();
}

void SetingPopLayer::fbLoginSuccess(eng::Ref* /*object*/) {
    // The session is asked again instead of being taken as open, so an event without an active
    // session leaves the guest node showing.
    showSession(network()->isSessionActive());
}

void SetingPopLayer::fbfectchDetail(eng::Ref* /*object*/) {
    showUserId();
}

void SetingPopLayer::fbLogout(eng::Ref* /*object*/) {
    showSession(false);
}
