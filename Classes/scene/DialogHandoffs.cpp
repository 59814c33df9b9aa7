#include "scene/DialogHandoffs.h"

#include "gamelayer/GameLayer.h"

#include "base/Log.h"

namespace {
DialogHandoffs::FailedDialogFactory& failedFactory() {
    static DialogHandoffs::FailedDialogFactory f;
    return f;
}
DialogHandoffs::ReminderDialogFactory& reminderFactory() {
    static DialogHandoffs::ReminderDialogFactory f;
    return f;
}
DialogHandoffs::PlayOnHandler& playOnHandler() {
    static DialogHandoffs::PlayOnHandler h;
    return h;
}
} // namespace

void DialogHandoffs::setFailedDialogFactory(FailedDialogFactory factory) { failedFactory() = std::move(factory); }

void DialogHandoffs::setReminderDialogFactory(ReminderDialogFactory factory) {
    reminderFactory() = std::move(factory);
}

void DialogHandoffs::setPlayOnHandler(PlayOnHandler handler) { playOnHandler() = std::move(handler); }

eng::Node* DialogHandoffs::failedDialog(int level) {
    if (failedFactory()) return failedFactory()(level);
    eng::log("PopWindow: no failed-level dialog installed (level %d)", level);
    return nullptr;
}

eng::Node* DialogHandoffs::reminderDialog(const std::string& title, const std::string& message, int mode) {
    if (reminderFactory()) return reminderFactory()(title, message, mode);
    eng::log("PopWindow: no reminder dialog installed (%s)", title.c_str());
    return nullptr;
}

void DialogHandoffs::playOn(GameLayer* layer) {
    if (!layer) return;
    if (playOnHandler()) {
        playOnHandler()(layer);
        return;
    }
    layer->restMove = 5;
    layer->gameState = GameLayer::STATE_PLAYING;
}
