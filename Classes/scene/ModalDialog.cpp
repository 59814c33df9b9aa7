/*
 * Makes a layer modal, keeps the nodes its layout binds in a table by name, and closes it at once
 * or after a delay. expectMembers() has to run before the layout is read, since onAssignMember()
 * refuses names that are not listed; member() and checkMembers() then read the table it filled.
 * Both ways of closing set m_closing.
 */
#include "scene/ModalDialog.h"

#include "platform/AudioHelper.h"

#include "action/Actions.h"
#include "base/Log.h"
#include "input/TouchDispatcher.h"
#include "layout/AnimationManager.h"

#include <algorithm>

void ModalDialog::registerWithTouchDispatcher() {
    // The last argument makes the layer swallow the touches it claims.
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, MODAL_TOUCH_PRIORITY, true);
}

bool ModalDialog::onTouchBegan(eng::Touch* /*touch*/) { return true; }

void ModalDialog::onEnter() {
    eng::Layer::onEnter();
    setTouchEnabled(true);
}

void ModalDialog::expectMembers(std::vector<std::string> names, const char* source) {
    m_expected = std::move(names);
    m_source = source;
}

bool ModalDialog::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this || !node) return false;
    if (std::find(m_expected.begin(), m_expected.end(), memberName) == m_expected.end()) return false;
    m_members[memberName] = node;
    return true;
}

eng::Node* ModalDialog::member(const std::string& name) const {
    auto it = m_members.find(name);
    return it == m_members.end() ? nullptr : it->second.get();
}

bool ModalDialog::checkMembers() const {
    bool all = true;
    // Goes on after a missing name, so one read can report several of them.
    for (const std::string& name : m_expected) {
        if (m_members.count(name)) continue;
        const std::string message = name + " is not bound";
        eng::assertFailed(message.c_str(), m_source, "onAssignMember", __LINE__);
        all = false;
    }
    return all;
}

void ModalDialog::closeWithExit() {
    // A second call during the delay would queue another removal.
    if (m_closing) return;
    m_closing = true;
    eng::AnimationManager* manager = eng::AnimationManager::forNode(this);
    if (manager && manager->hasSequence("exit")) manager->runAnimationsForSequenceNamed("exit");
    // The delay, not the sequence, decides the removal: an "exit" longer than EXIT_DELAY is cut
    // short.
    runAction(eng::Sequence::create({eng::DelayTime::create(EXIT_DELAY), eng::RemoveSelf::create()}));
}

void ModalDialog::closeNow() {
    m_closing = true;
    // Alive until the end of the frame: the callback that closes it may still be running.
    retain();
    autorelease();
    removeFromParent();
}

void ModalDialog::playButtonSound() { AudioHelper::getInstance().playSoundEffect(sound::BUTTON); }

void ModalDialog::playOpenSound() { AudioHelper::getInstance().playSoundEffect(sound::POPUP_OPEN); }
