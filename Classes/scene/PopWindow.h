// The base of every modal dialog of the game: a layer read from its layout file that, while
// on the stage, claims and swallows every touch at priority -128, so nothing underneath (the
// board, the map, a lower dialog) reacts. Its own menus and buttons register after it at the
// same priority and are therefore asked first; a dialog opened over it blocks them in turn.
//
// What a dialog takes from it:
// - binding: either a table of expected member names (expectMembers, member(); every name
//   missing after the read is a failed consistency check naming the dialog's source unit),
//   or typed slots of its own (bindMember, checkMember);
// - reading: readLayout with a library that knows every class of the file, or with the
//   dialog's own class and loader alone;
// - the pop-up sound "sound/PopUpBox_Open.mp3" on entering when m_openSound is set;
// - closing at once (closeNow) or by the layout's "exit" sequence followed by the removal
//   (closeWithExit); either way the dialog stays alive to the end of the frame, so the
//   button callback that closes it may run on. Closing plays no sound: the buttons play the
//   button sound themselves (playButtonSound), as every control of a dialog does.
//
// Depends on the engine's layer, touch dispatch, layout reader and actions, and AudioHelper.
#pragma once

#include "base/Log.h"
#include "base/RefPtr.h"
#include "layout/LayerLoader.h"
#include "layout/LayoutReader.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoaderLibrary.h"
#include "layout/SelectorResolver.h"
#include "scene/Layer.h"

#include <map>
#include <string>
#include <vector>

namespace eng {
class NodeLoader;
}

class PopWindow : public eng::Layer, public eng::MemberVariableAssigner, public eng::SelectorResolver {
  public:
    static constexpr int TOUCH_PRIORITY = -128;
    // How long "exit" plays before the dialog leaves.
    static constexpr float EXIT_DELAY = 0.5f;
    // The unit that binding checks name.
    static constexpr const char* BINDING_SOURCE = "Classes/scene/PopWindow";

    void onEnter() override;
    void registerWithTouchDispatcher() override;
    // Modal: every touch is claimed.
    bool onTouchBegan(eng::Touch* touch) override;

    // Binds the members named by expectMembers; dialogs with typed slots override it.
    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;

    // The node bound to an expected member name, or nullptr.
    eng::Node* member(const std::string& name) const;
    // True once a closing has started (the dialog is on its way out).
    bool isClosing() const { return m_closing; }

    static void playButtonSound();
    static void playOpenSound();

  protected:
    PopWindow() = default;

    // Members this dialog takes from its layout, and the source unit its binding checks name.
    void expectMembers(std::vector<std::string> names, const char* source = BINDING_SOURCE);
    // Checks that every expected member was bound (one failed consistency check per missing
    // one); readLayout calls it.
    bool checkMembers() const;
    // Logs a failed consistency check for a mandatory typed slot the layout did not give.
    static void checkMember(const eng::Ref* member, const char* what);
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

    // Reads the file with a library that knows the dialog's class (and whatever else the
    // file names). The root when it is a T, with its expected members checked; else nullptr
    // (logged).
    template <class T>
    static T* readLayout(const std::string& file, eng::NodeLoaderLibrary* library);
    // The same with a library that knows only the dialog's own class under className.
    template <class T>
    static T* readLayout(const std::string& file, const char* className, eng::NodeLoader* loader);

    // Removes the dialog from its parent now.
    void closeNow();
    // Plays "exit" (when the layout has it) and removes the dialog `delay` seconds later.
    void closeWithExit(float delay = EXIT_DELAY);

    // Whether entering the stage plays "sound/PopUpBox_Open.mp3".
    bool m_openSound = false;

  private:
    static eng::Node* readRoot(const std::string& file, eng::NodeLoaderLibrary* library);

    std::vector<std::string> m_expected;
    const char* m_source = BINDING_SOURCE;
    std::map<std::string, eng::RefPtr<eng::Node>> m_members;
    bool m_closing = false;
};

// The loader of a dialog class: makes T::create() and applies every property of a layer.
template <class T>
class DialogLoader : public eng::LayerLoader {
  public:
    static DialogLoader* create() {
        auto* loader = new DialogLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node*, eng::LayoutReader*) override { return T::create(); }
};

template <class T>
T* PopWindow::readLayout(const std::string& file, eng::NodeLoaderLibrary* library) {
    eng::Node* root = readRoot(file, library);
    auto* dialog = dynamic_cast<T*>(root);
    if (!dialog) {
        if (root)
            eng::log("PopWindow: \"%s\" did not give its dialog", file.c_str());
        return nullptr;
    }
    dialog->checkMembers();
    return dialog;
}

template <class T>
T* PopWindow::readLayout(const std::string& file, const char* className, eng::NodeLoader* loader) {
    eng::RefPtr<eng::NodeLoader> hold(loader);
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader(className, loader);
    return readLayout<T>(file, library);
}
