#include "scene/PopWindow.h"

#include "platform/AudioHelper.h"

#include "action/Actions.h"
#include "input/TouchDispatcher.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoader.h"
#include "layout/NodeLoaderLibrary.h"

namespace {
constexpr const char* EXIT_SEQUENCE = "exit";
}

eng::Node* readPopWindowLayout(const std::string& file, const char* className, eng::NodeLoader* loader) {
    eng::RefPtr<eng::NodeLoader> hold(loader);
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader(className, loader);
    eng::RefPtr<eng::LayoutReader> reader(eng::LayoutReader::create(library));
    return reader->readNodeGraphFromFile(file);
}

void PopWindow::onEnter() {
    setTouchEnabled(true);
    eng::Layer::onEnter();
    if (m_openSound)
        AudioHelper::getInstance().playSoundEffect(sound::POPUP_OPEN);
}

void PopWindow::registerWithTouchDispatcher() {
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, TOUCH_PRIORITY, true);
}

bool PopWindow::onTouchBegan(eng::Touch* /*touch*/) {
    return true;
}

bool PopWindow::onAssignMember(eng::Ref* /*target*/, const char* /*memberName*/, eng::Node* /*node*/) {
    return false;
}

void PopWindow::playButtonSound() {
    AudioHelper::getInstance().playSoundEffect(sound::BUTTON);
}

void PopWindow::closeNow() {
    playButtonSound();
    m_closing = true;
    eng::RefPtr<PopWindow> hold(this);
    removeFromParent();
}

void PopWindow::closeAnimated(float delay) {
    playButtonSound();
    if (m_closing)
        return;
    m_closing = true;
    if (eng::AnimationManager* animation = eng::AnimationManager::forNode(this)) {
        if (animation->hasSequence(EXIT_SEQUENCE))
            animation->runAnimationsForSequenceNamed(EXIT_SEQUENCE);
    }
    runAction(eng::Sequence::create({eng::DelayTime::create(delay), eng::RemoveSelf::create()}));
}

void PopWindow::checkMember(const eng::Ref* member, const char* what) {
    ENG_ASSERT(member != nullptr, what);
}
