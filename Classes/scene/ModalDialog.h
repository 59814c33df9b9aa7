// The common behaviour of the game's modal dialogs: a layer read from its layout file that,
// once on the stage, claims and swallows every touch at priority -128, so nothing under it
// (the board, the map, a lower dialog) reacts while it is open. Its own buttons and menus
// register after it at the same priority and are therefore asked first.
//
// It also binds the layout's named members into a table of slots, checks after reading that
// each expected member arrived (a missing one is a failed consistency check naming the
// dialog's source unit), and closes either at once or by playing its "exit" sequence and
// removing itself 0.5 s later.
//
// Depends on the engine's layer, touch dispatch, layout reader and actions.
#pragma once

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoaderLibrary.h"
#include "layout/SelectorResolver.h"
#include "scene/Layer.h"

#include <map>
#include <string>
#include <vector>

class ModalDialog : public eng::Layer, public eng::MemberVariableAssigner, public eng::SelectorResolver {
public:
    static constexpr int MODAL_TOUCH_PRIORITY = -128;
    static constexpr float EXIT_DELAY = 0.5f;

    void registerWithTouchDispatcher() override;
    // Modal: every touch is claimed.
    bool onTouchBegan(eng::Touch* touch) override;
    void onEnter() override;

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;

    // The node bound to a member name, or nullptr.
    eng::Node* member(const std::string& name) const;
    // True once a closing has started (the dialog is on its way out).
    bool isClosing() const { return m_closing; }

protected:
    ModalDialog() = default;

    // Members this dialog takes from its layout, and the source unit its binding checks name.
    void expectMembers(std::vector<std::string> names, const char* source);
    // Reads the file with this dialog as the root's class; registers the class loaders given
    // (the dialog's own first). Returns the root (autoreleased) or nullptr (logged).
    template <class T>
    static T* readLayout(const std::string& file, eng::NodeLoaderLibrary* library);
    // Checks that every expected member was bound (failed consistency check per missing one).
    bool checkMembers() const;

    // Plays "exit" (when the layout has it) and removes the dialog EXIT_DELAY s later.
    void closeWithExit();
    // Removes the dialog from its parent now.
    void closeNow();
    // The button sound every control plays.
    static void playButtonSound();
    static void playOpenSound();

private:
    std::vector<std::string> m_expected;
    const char* m_source = "Classes/scene/PopWindow";
    std::map<std::string, eng::RefPtr<eng::Node>> m_members;
    bool m_closing = false;
};

// The loader of a dialog class: makes T::create() and applies every property of a layer.
#include "layout/LayerLoader.h"
#include "layout/LayoutReader.h"
#include "base/Log.h"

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
T* ModalDialog::readLayout(const std::string& file, eng::NodeLoaderLibrary* library) {
    eng::LayoutReader* reader = eng::LayoutReader::create(library);
    eng::Node* root = reader->readNodeGraphFromFile(file);
    auto* dialog = dynamic_cast<T*>(root);
    if (!dialog) {
        eng::log("PopWindow: \"%s\" did not give its dialog", file.c_str());
        return nullptr;
    }
    dialog->checkMembers();
    return dialog;
}
