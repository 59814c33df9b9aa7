#include "scene/ExitWP8PopWindow.h"

#include "scene/ExitWP8PopWindowLoader.h"

#include "platform/AudioHelper.h"
#include "platform/BackButtonHandler.h"

#include "base/Log.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"

#include <cstring>

ExitWP8PopWindow* ExitWP8PopWindow::create() {
    return initAndAutorelease(new ExitWP8PopWindow());
}

ExitWP8PopWindow* ExitWP8PopWindow::node() {
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader(CLASS_NAME, ExitWP8PopWindowLoader::create());
    eng::RefPtr<eng::LayoutReader> reader = eng::LayoutReader::create(library);
    auto* window = dynamic_cast<ExitWP8PopWindow*>(reader->readNodeGraphFromFile(LAYOUT_FILE));
    if (!window) {
        eng::log("EXIT WINDOW: \"%s\" gives no exit confirmation", LAYOUT_FILE);
        return nullptr;
    }
    BackButtonHandler::m_instance.setCurrentListener(window);
    return window;
}

void ExitWP8PopWindow::onEnter() {
    eng::Layer::onEnter();
    setTouchPriority(TOUCH_PRIORITY);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

void ExitWP8PopWindow::onExit() {
    BackButtonHandler::m_instance.removeListener(this);
    eng::Layer::onExit();
}

bool ExitWP8PopWindow::onTouchBegan(eng::Touch* /*touch*/) {
    return true;
}

void ExitWP8PopWindow::onExitBtnClicked(eng::Ref* /*sender*/) {
    eng::Director::getInstance()->end();
}

void ExitWP8PopWindow::onCancelBtnClicked(eng::Ref* /*sender*/) {
    eng::RefPtr<ExitWP8PopWindow> keep(this); // alive to the end of this call
    AudioHelper::getInstance().playSoundEffect(sound::BUTTON);
    removeFromParent();
}

void ExitWP8PopWindow::onBackButtonPressedCallback() {
    onCancelBtnClicked(this);
}

bool ExitWP8PopWindow::onAssignMember(eng::Ref* /*target*/, const char* /*memberName*/, eng::Node* /*node*/) {
    return false;
}

eng::MenuCallback ExitWP8PopWindow::onResolveMenuSelector(eng::Ref* /*target*/, const char* name) {
    if (std::strcmp(name, "onExitBtnClicked") == 0)
        return [this](eng::Ref* sender) { onExitBtnClicked(sender); };
    if (std::strcmp(name, "onCancelBtnClicked") == 0)
        return [this](eng::Ref* sender) { onCancelBtnClicked(sender); };
    return nullptr;
}
