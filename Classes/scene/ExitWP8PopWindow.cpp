/*
 * Asks the player to confirm leaving the game. node() reads the layout with a loader for this
 * class, then registers the window for the back key. From then on the key and the cancel button
 * share one path, while the exit button ends the engine.
 */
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
    auto* window = readLayout<ExitWP8PopWindow>(LAYOUT_FILE, CLASS_NAME, ExitWP8PopWindowLoader::create());
    if (!window) {
        eng::log("EXIT WINDOW: \"%s\" gives no exit confirmation", LAYOUT_FILE);
        return nullptr;
    }
    // Registered only after a successful read, so a failed one leaves the current listener as it
    // was.
    BackButtonHandler::m_instance.setCurrentListener(window);
    return window;
}

// Runs however the window leaves the stage, by cancel or together with its scene, so the back key
// is released in both cases.
void ExitWP8PopWindow::onExit() {
    BackButtonHandler::m_instance.removeListener(this);
    PopWindow::onExit();
}

void ExitWP8PopWindow::onExitBtnClicked(eng::Ref* /*sender*/) {
    eng::Director::getInstance()->end();
}

void ExitWP8PopWindow::onCancelBtnClicked(eng::Ref* /*sender*/) {
    playButtonSound();
    closeNow();
}

void ExitWP8PopWindow::onBackButtonPressedCallback() {
    onCancelBtnClicked(this);
}

eng::MenuCallback ExitWP8PopWindow::onResolveMenuSelector(eng::Ref* /*target*/, const char* name) {
    if (std::strcmp(name, "onExitBtnClicked") == 0)
        return [this](eng::Ref* sender) { onExitBtnClicked(sender); };
    if (std::strcmp(name, "onCancelBtnClicked") == 0)
        return [this](eng::Ref* sender) { onCancelBtnClicked(sender); };
    return nullptr;
}
