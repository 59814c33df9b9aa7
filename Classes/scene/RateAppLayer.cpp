/*
 * Shows the rating prompt and handles its two buttons. node() has the layout reader build the
 * dialog through its loader, and the reader calls back into onAssignMember and the two resolvers
 * to connect the label and handlers. The text is set only on entering the stage, when the label is
 * already bound. Both buttons close the dialog.
 */
#include "scene/RateAppLayer.h"

#include "database/DBHandler.h"
#include "platform/PlatFormUtil.h"
#include "scene/RateAppLayerLoader.h"

#include "scene/LabelBMFont.h"

namespace {
constexpr const char* TEXT_PLAIN = "    Like the game? \n    Give us a rating!";
constexpr const char* TEXT_REWARD = "Rate the game 5-stars \nto get 25 gems!!";
} // namespace

RateAppLayer* RateAppLayer::create() {
    auto* layer = new RateAppLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

RateAppLayer* RateAppLayer::node() {
    RateAppLayer* layer = readLayout<RateAppLayer>(LAYOUT_FILE, CLASS_NAME, RateAppLayerLoader::create());
    // A missing label is only logged and the dialog is still returned, so onEnter tests the label
    // again.
    if (layer)
        checkMember(layer->m_pRateInfoLabel.get(), "RateAppLayer: m_pRateInfoLabel");
    return layer;
}

void RateAppLayer::onEnter() {
    PopWindow::onEnter();
    if (!m_pRateInfoLabel)
        return;
    const int config = DBHandler::m_instance.getRateConfig();
    // With a value other than 0 or 1 the label keeps the text it got from the layout.
    if (config == 0)
        m_pRateInfoLabel->setString(TEXT_PLAIN);
    else if (config == 1)
        m_pRateInfoLabel->setString(TEXT_REWARD);
}

bool RateAppLayer::onAssignMember(eng::Ref* /*target*/, const char* name, eng::Node* node) {
    return bindMember(name, "m_pRateInfoLabel", node, m_pRateInfoLabel);
}

eng::MenuCallback RateAppLayer::onResolveMenuSelector(eng::Ref* /*target*/, const char* name) {
    if (std::string(name) == "onCancelBtnClicked")
        return [this](eng::Ref* sender) { onCancelBtnClicked(sender); };
    return nullptr;
}

eng::ControlCallback RateAppLayer::onResolveControlSelector(eng::Ref* /*target*/, const char* name) {
    if (std::string(name) == "onRateApp")
        return [this](eng::Ref* s, eng::ControlEvent e) { onRateApp(s, e); };
    return nullptr;
}

void RateAppLayer::onRateApp(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    // Without this a second press on the closing dialog would add the gems again.
    if (isClosing())
        return;
    playButtonSound();
    DBHandler::m_instance.setRateFlag();
    // The gems are added before rateApp is called, so they do not depend on its outcome.
    if (DBHandler::m_instance.getRateConfig() == 1)
        DBHandler::m_instance.addGem(REWARD_GEMS);
    closeNow();
    PlatFormUtil::rateApp();
}

void RateAppLayer::onCancelBtnClicked(eng::Ref* /*sender*/) {
    playButtonSound();
    closeNow();
}
