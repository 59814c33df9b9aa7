/*
 * Gives dialogs their modal touch handling, a table of the nodes bound by their layout, their
 * sounds and two ways to close. A dialog lists its members with expectMembers() before the layout
 * is read; onAssignMember() stores the listed ones, and checkMembers() reports those that did not
 * arrive. Closing sets m_closing, which the button handlers of dialogs can test to ignore further
 * presses.
 */
#include "scene/PopWindow.h"

#include "platform/AudioHelper.h"

#include "action/Actions.h"
#include "input/TouchDispatcher.h"
#include "layout/AnimationManager.h"
#include "layout/NodeLoader.h"

#include <algorithm>

namespace {
constexpr const char* EXIT_SEQUENCE = "exit";
}

eng::Node* PopWindow::readRoot(const std::string& file, eng::NodeLoaderLibrary* library) {
    // The reference keeps the reader alive until the whole graph is read.
    eng::RefPtr<eng::LayoutReader> reader(eng::LayoutReader::create(library));
    return reader->readNodeGraphFromFile(file);
}

void PopWindow::onEnter() {
    // Registered before the children enter: its own menus and buttons come later at the
    // same priority and are asked first.
    setTouchEnabled(true);
    eng::Layer::onEnter();
    // Decided by the dialog's own flag, and played again if the dialog enters the stage again.
    if (m_openSound)
        playOpenSound();
}

void PopWindow::registerWithTouchDispatcher() {
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, TOUCH_PRIORITY, true);
}

bool PopWindow::onTouchBegan(eng::Touch* /*touch*/) {
    // Claims whatever the delegates asked earlier left, so nothing beneath reacts.
    return true;
}

void PopWindow::expectMembers(std::vector<std::string> names, const char* source) {
    m_expected = std::move(names);
    m_source = source;
}

bool PopWindow::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this || !node)
        return false;
    // An unlisted name is refused and stays out of the table, so member() gives nullptr for it.
    if (std::find(m_expected.begin(), m_expected.end(), memberName) == m_expected.end())
        return false;
    m_members[memberName] = node;
    return true;
}

eng::Node* PopWindow::member(const std::string& name) const {
    // find() leaves the table unchanged, whereas indexing would add an empty entry that
    // checkMembers() counts as bound.
    auto it = m_members.find(name);
    return it == m_members.end() ? nullptr : it->second.get();
}

bool PopWindow::checkMembers() const {
    bool all = true;
    for (const std::string& name : m_expected) {
        if (m_members.count(name))
            continue;
        const std::string message = name + " is not bound";
        eng::assertFailed(message.c_str(), m_source, "onAssignMember", __LINE__);
        all = false;
    }
    return all;
}

void PopWindow::checkMember(const eng::Ref* member, const char* what) {
    if (!member)
        eng::assertFailed(what, BINDING_SOURCE, "onAssignMember", __LINE__);
}

void PopWindow::closeNow() {
    m_closing = true;
    // Alive until the end of the frame: the callback that closes it may still be running.
    retain();
    autorelease();
    removeFromParent();
}

void PopWindow::closeWithExit(float delay) {
    // The first call wins; a later one would start the sequence over and queue a second removal.
    if (m_closing)
        return;
    m_closing = true;
    eng::AnimationManager* manager = eng::AnimationManager::forNode(this);
    if (manager && manager->hasSequence(EXIT_SEQUENCE))
        manager->runAnimationsForSequenceNamed(EXIT_SEQUENCE);
    // Runs with or without an exit sequence, so a layout lacking one still closes after the delay.
    // The delay should cover the sequence, since removal does not wait for its end.
    runAction(eng::Sequence::create({eng::DelayTime::create(delay), eng::RemoveSelf::create()}));
}

void PopWindow::playButtonSound() {
    AudioHelper::getInstance().playSoundEffect(sound::BUTTON);
}

void PopWindow::playOpenSound() {
    AudioHelper::getInstance().playSoundEffect(sound::POPUP_OPEN);
}
