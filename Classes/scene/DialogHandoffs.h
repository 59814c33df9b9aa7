// The calls the in-level and lives dialogs make into screens of other units that are not
// part of this one: the failed-level dialog (ending a level from the pause or out-of-moves
// dialog), the reminder dialog (asking for hearts without a social session) and the play-on
// of the game layer (five more moves). The owners of those screens install their
// factories at start-up; until one is installed the call logs one line and does what
// still makes sense (no dialog; the play-on gives the moves and returns to playing).
#pragma once

#include <functional>
#include <string>

namespace eng {
class Node;
}
class GameLayer;

class DialogHandoffs {
public:
    using FailedDialogFactory = std::function<eng::Node*(int level)>;
    using ReminderDialogFactory =
        std::function<eng::Node*(const std::string& title, const std::string& message, int mode)>;
    using PlayOnHandler = std::function<void(GameLayer* layer)>;

    static void setFailedDialogFactory(FailedDialogFactory factory);
    static void setReminderDialogFactory(ReminderDialogFactory factory);
    static void setPlayOnHandler(PlayOnHandler handler);

    // The failed-level dialog of the level, or nullptr.
    static eng::Node* failedDialog(int level);
    // The two-button information dialog, or nullptr.
    static eng::Node* reminderDialog(const std::string& title, const std::string& message, int mode);
    // Five more moves and back to playing.
    static void playOn(GameLayer* layer);
};
