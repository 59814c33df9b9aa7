// The shared behaviour of the game's small modal dialogs: a layer read from its layout file
// that, while on the stage, claims and swallows every touch at priority -128 (so nothing
// underneath reacts; its own buttons register after it and are asked first), optionally
// plays the pop-up sound on entering, and closes either at once or by its layout's "exit"
// sequence followed by its removal. Every button click plays "sound/button.mp3".
//
// A dialog binds its layout's members and callbacks itself (it is the root of its file).
// Depends on the engine's layer, layout reader and actions, and AudioHelper.
#pragma once

#include "base/Log.h"
#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/SelectorResolver.h"
#include "scene/Layer.h"

#include <string>

namespace eng {
class NodeLoader;
}

class PopWindow : public eng::Layer, public eng::MemberVariableAssigner, public eng::SelectorResolver {
  public:
    static constexpr int TOUCH_PRIORITY = -128;

    void onEnter() override;
    void registerWithTouchDispatcher() override;
    // Every touch is taken while the dialog is shown.
    bool onTouchBegan(eng::Touch* touch) override;

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;

    // The button sound, then removal from the parent.
    void closeNow();
    // The button sound, the layout's "exit" sequence when it has one, and removal from the
    // parent after the delay.
    void closeAnimated(float delay);
    bool isClosing() const { return m_closing; }

    static void playButtonSound();

  protected:
    // Reads a dialog's layout with the dialog class registered under className; the root
    // when it is a T, else nullptr (logged). The root's members are bound by then.
    template <class T>
    static T* readLayout(const std::string& file, const char* className, eng::NodeLoader* loader);

    // Binds node to slot when name is memberName and node has the slot's type.
    template <class T>
    static bool bindMember(const char* name, const char* memberName, eng::Node* node, eng::RefPtr<T>& slot) {
        if (std::string(name) != memberName)
            return false;
        T* typed = dynamic_cast<T*>(node);
        if (!typed)
            return false;
        slot = typed;
        return true;
    }
    // Logs a failed consistency check for a mandatory member the layout did not give.
    static void checkMember(const eng::Ref* member, const char* what);

    // Whether entering the stage plays "sound/PopUpBox_Open.mp3".
    bool m_openSound = true;
    bool m_closing = false;
};

eng::Node* readPopWindowLayout(const std::string& file, const char* className, eng::NodeLoader* loader);

template <class T>
T* PopWindow::readLayout(const std::string& file, const char* className, eng::NodeLoader* loader) {
    eng::Node* root = readPopWindowLayout(file, className, loader);
    T* dialog = dynamic_cast<T*>(root);
    if (root && !dialog)
        eng::log("POPWINDOW: \"%s\": the root is not a %s", file.c_str(), className);
    return dialog;
}
