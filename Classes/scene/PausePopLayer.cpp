/*
 * Switches music and sound from the pause dialog and ends or resumes the level. node() sets the
 * icons from the current audio settings, and onMusic() and onSound() change setting, volume and
 * icons together so that the three agree. The close button and the back key both go through
 * onResume(), while onEndGame() first puts up the failed-level dialog.
 */
#include "scene/PausePopLayer.h"

#include "platform/AudioHelper.h"
#include "platform/BackButtonHandler.h"
#include "scene/FailedLevelLayer.h"
#include "scene/DialogLibrary.h"

#include <cstring>

PausePopLayer::PausePopLayer() {
    expectMembers({"m_pMusicOffIcon", "m_pMusicOnIcon", "m_pSoundOffIcon", "m_pSoundOnIcon"});
    m_openSound = true;
}

PausePopLayer* PausePopLayer::create() {
    auto* layer = new PausePopLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

PausePopLayer* PausePopLayer::node(int level) {
    PausePopLayer* dialog = readLayout<PausePopLayer>(LAYOUT, DialogLibrary::create());
    if (!dialog) return nullptr;
    // Kept for onEndGame(), which hands it to the failed-level dialog.
    dialog->m_level = level;
    const AudioHelper& audio = AudioHelper::getInstance();
    dialog->showIcons("m_pMusicOffIcon", "m_pMusicOnIcon", audio.isMusicOn());
    dialog->showIcons("m_pSoundOffIcon", "m_pSoundOnIcon", audio.isSoundOn());
    return dialog;
}

// Shows one icon of the pair and hides the other: with on true, the off icon disappears and the on
// icon appears. An icon the layout did not bind is skipped.
void PausePopLayer::showIcons(const char* offIcon, const char* onIcon, bool on) {
    if (eng::Node* off = member(offIcon)) off->setVisible(!on);
    if (eng::Node* shown = member(onIcon)) shown->setVisible(on);
}

void PausePopLayer::onEnter() {
    PopWindow::onEnter();
    // From here the back key reaches onBackButtonPressedCallback().
    BackButtonHandler::getInstance().setCurrentListener(this);
}

void PausePopLayer::onExit() {
    // The counterpart of the registration in onEnter(); without it the handler would go on
    // pointing at a dialog that has left the stage.
    BackButtonHandler::getInstance().removeListener(this);
    PopWindow::onExit();
}

void PausePopLayer::onMusic() {
    AudioHelper& audio = AudioHelper::getInstance();
    // Takes the opposite of the stored setting, not of the icon shown.
    const bool on = !audio.isMusicOn();
    audio.setMusicOn(on);
    // The volume is set along with the setting, so music falls silent or returns at once.
    audio.setBackgroundMusicVolume(on ? 1.0f : 0.0f);
    showIcons("m_pMusicOffIcon", "m_pMusicOnIcon", on);
    playButtonSound();
}

void PausePopLayer::onSound() {
    AudioHelper& audio = AudioHelper::getInstance();
    const bool on = !audio.isSoundOn();
    audio.setSoundOn(on);
    audio.setEffectsVolume(on ? 1.0f : 0.0f);
    showIcons("m_pSoundOffIcon", "m_pSoundOnIcon", on);
    // After the change: silent when effects were just switched off.
    playButtonSound();
}

void PausePopLayer::onEndGame() {
    // Stops a second press from adding another failed-level dialog.
    if (isClosing()) return;
    playButtonSound();
    // The parent is needed while this dialog still hangs on it; after closeNow() there would be
    // none to add to.
    if (eng::Node* parent = getParent()) {
        if (FailedLevelLayer* failed = FailedLevelLayer::node(m_level)) parent->addChild(failed, 10);
    }
    closeNow();
}

void PausePopLayer::onResume() {
    // Covers the button, the close button and the back key alike, so whichever comes second does
    // nothing.
    if (isClosing()) return;
    playButtonSound();
    closeNow();
}

void PausePopLayer::onCancelBtnClicked() { onResume(); }

void PausePopLayer::onBackButtonPressedCallback() { onResume(); }

eng::MenuCallback PausePopLayer::onResolveMenuSelector(eng::Ref* target, const char* name) {
    if (target != this) return nullptr;
    if (std::strcmp(name, "onCancelBtnClicked") == 0) return [this](eng::Ref*) { onCancelBtnClicked(); };
    return nullptr;
}

eng::ControlCallback PausePopLayer::onResolveControlSelector(eng::Ref* target, const char* name) {
    if (target != this) return nullptr;
    // Matched by exact name against the layout; a name not listed here gives nullptr.
    if (std::strcmp(name, "onMusic") == 0) return [this](eng::Ref*, eng::ControlEvent) { onMusic(); };
    if (std::strcmp(name, "onSound") == 0) return [this](eng::Ref*, eng::ControlEvent) { onSound(); };
    if (std::strcmp(name, "onEndGame") == 0) return [this](eng::Ref*, eng::ControlEvent) { onEndGame(); };
    if (std::strcmp(name, "onResume") == 0) return [this](eng::Ref*, eng::ControlEvent) { onResume(); };
    return nullptr;
}
