/*
 * Builds a dialog from a layout, fills in its title and message, and acts on the button the player
 * taps. While the layout is read, the onAssignMember and onResolve hooks match names from it to
 * the label fields and button handlers, so node() can set the texts as soon as the read returns.
 * The mode that node() stores is not used until onConfirm picks its action from it.
 */
#include "scene/InfoPopLayer.h"

#include "scene/InfoPopLayerLoader.h"

#include "scene/LabelBMFont.h"
#include "social/SocialNetwork.h"

namespace {
constexpr float CLOSE_DELAY = 1.0f;
}

InfoPopLayer::InfoPopLayer() {
    m_openSound = true;
}

InfoPopLayer* InfoPopLayer::create() {
    auto* layer = new InfoPopLayer();
    // The layer is not in the autorelease pool yet, so a failed init must delete it directly.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

InfoPopLayer* InfoPopLayer::node(const std::string& title, const std::string& message, int mode) {
    InfoPopLayer* layer = readLayout<InfoPopLayer>(LAYOUT_FILE, CLASS_NAME, InfoPopLayerLoader::create());
    if (!layer)
        return nullptr;
    checkMember(layer->m_pTitleLabel.get(), "InfoPopLayer: m_pTitleLabel");
    checkMember(layer->m_pContentLabel.get(), "InfoPopLayer: m_pContentLabel");
    if (layer->m_pTitleLabel)
        layer->m_pTitleLabel->setString(title);
    if (layer->m_pContentLabel)
        layer->m_pContentLabel->setString(message);
    layer->m_mode = mode;
    return layer;
}

bool InfoPopLayer::onAssignMember(eng::Ref* /*target*/, const char* name, eng::Node* node) {
    return bindMember(name, "m_pTitleLabel", node, m_pTitleLabel) ||
           bindMember(name, "m_pContentLabel", node, m_pContentLabel);
}

eng::MenuCallback InfoPopLayer::onResolveMenuSelector(eng::Ref* /*target*/, const char* name) {
    // Wrapping the name in std::string compares the text; == on two char pointers would compare
    // addresses.
    if (std::string(name) == "onCancelBtnClicked")
        return [this](eng::Ref* sender) { onCancelBtnClicked(sender); };
    return nullptr;
}

eng::ControlCallback InfoPopLayer::onResolveControlSelector(eng::Ref* /*target*/, const char* name) {
    const std::string n(name);
    if (n == "onConfirm")
        return [this](eng::Ref* s, eng::ControlEvent e) { onConfirm(s, e); };
    if (n == "onCancel")
        return [this](eng::Ref* s, eng::ControlEvent e) { onCancel(s, e); };
    return nullptr;
}

void InfoPopLayer::onConfirm(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    // Closing takes CLOSE_DELAY, and a second confirm in that time must not repeat the login or
    // logout.
    if (isClosing())
        return;
    social::SocialNetwork* network = social::SocialNetwork::getInstance();
    if (m_mode == MODE_LOGOUT)
        network->logout();
    else if (m_mode == MODE_LOGIN)
        network->login(false);
    playButtonSound();
    closeWithExit(CLOSE_DELAY);
}

void InfoPopLayer::onCancel(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    playButtonSound();
    closeWithExit(CLOSE_DELAY);
}

void InfoPopLayer::onCancelBtnClicked(eng::Ref* /*sender*/) {
    playButtonSound();
    closeNow();
}
