// A layout file, headless: writes a small dialog layout (with an included star marker) into
// a temporary asset folder, reads it with a custom root class that binds its members and
// resolves its close callback, lets its "enter" sequence play by itself, taps the close item
// through the touch dispatcher, which runs "exit" and removes the dialog 0.5 s later.
// Prints what happens and exits 0 when everything happened in that order.
#include "director/Director.h"
#include "input/TouchDispatcher.h"
#include "layout/AnimationManager.h"
#include "layout/AnimationManagerDelegate.h"
#include "layout/LayerLoader.h"
#include "layout/LayoutReader.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoaderLibrary.h"
#include "platform/FileUtils.h"
#include "scene/Layer.h"
#include "scene/Scene.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace eng;

namespace {

// The names here tie the layout to the code: "ExampleDialog" must be registered in the loader
// library, the two "member" names are matched in onAssignMember, and "onCancelBtnClicked" in
// onResolveMenuSelector. The star's "file" is relative to the search path added in main. Both
// sequences last 0.3 s, which the step counts and the removal delay rely on.
const char* kDialog = R"({
  "layout": 1,
  "sequences": [
    {"name": "enter", "duration": 0.3, "autoPlay": true},
    {"name": "exit", "duration": 0.3}
  ],
  "root": {
    "class": "ExampleDialog", "base": "Layer",
    "children": [
      {"class": "LayerColor", "size": ["100%", "100%"], "opacity": 150},
      {"class": "Node", "member": "m_pContentNode", "position": ["50%", "50%"], "size": [400, 300],
       "anchor": [0.5, 0.5],
       "animations": {
         "enter": {"scale": [{"time": 0, "value": 0.2}, {"time": 0.3, "value": 1, "easing": "backOut"}]},
         "exit": {"scale": [{"time": 0, "value": 1}, {"time": 0.3, "value": 0, "easing": "in"}]}
       },
       "children": [
         {"class": "LayoutFile", "file": "newccb/ui/Star.ccbi", "member": "m_pStar", "position": [200, 200]},
         {"class": "Menu", "children": [
           {"class": "MenuItem", "size": [60, 60], "position": [370, 270], "callback": "onCancelBtnClicked"}
         ]}
       ]}
    ]
  }
})";

// Has a sequence list of its own, which is why main asks the star's own animation manager, not the
// dialog's, what is playing.
const char* kStar = R"({
  "layout": 1,
  "sequences": [{"name": "spin", "duration": 0.5, "autoPlay": true}],
  "root": {"class": "Node", "size": [40, 40], "anchor": [0.5, 0.5],
           "animations": {"spin": {"rotation": [{"time": 0, "value": 0}, {"time": 0.5, "value": 360}]}}}
})";

// Root class of the dialog layout. It takes the bound nodes and the close callback by name, and
// counts finished sequences for main, which expects two: "enter" and "exit". The content node must
// be bound before a completion arrives, because the completion handler reads its scale.
class ExampleDialog : public Layer,
                      public MemberVariableAssigner,
                      public SelectorResolver,
                      public AnimationManagerDelegate {
  public:
    // The caller gets an autoreleased object and must retain it to keep it past the pool's drain;
    // main does so with a RefPtr.
    static ExampleDialog* create() {
        auto* d = new ExampleDialog();
        d->init();
        d->autorelease();
        return d;
    }
    // Returns true just for the two names it stores; false tells the caller that this object did
    // not take the member.
    bool onAssignMember(Ref* target, const char* name, Node* node) override {
        if (target != this)
            return false;
        if (std::strcmp(name, "m_pContentNode") == 0)
            m_content = node;
        else if (std::strcmp(name, "m_pStar") == 0)
            m_star = node;
        else
            return false;
        std::printf("  bound %s\n", name);
        return true;
    }
    MenuCallback onResolveMenuSelector(Ref* target, const char* name) override {
        if (target != this || std::strcmp(name, "onCancelBtnClicked") != 0)
            return nullptr;
        // The lambda holds a plain this, so it must not be called after the dialog is gone.
        return [this](Ref*) { onCancelBtnClicked(); };
    }
    void completedAnimationSequenceNamed(const char* name) override {
        std::printf("  %.3f s: sequence \"%s\" completed (content scale %.2f)\n",
                    Director::getInstance()->getTotalTime(), name, m_content->getScale());
        ++completed;
    }
    void onCancelBtnClicked() {
        std::printf("  %.3f s: close tapped, running \"exit\"\n", Director::getInstance()->getTotalTime());
        AnimationManager::forNode(this)->runAnimationsForSequenceNamed("exit");
        // The 0.5 s delay outlasts the 0.3 s "exit" sequence, so its completion is reported while
        // the dialog is still in the scene. A shorter delay than the sequence would cut it off.
        scheduleOnce([this](float) { removeFromParent(); }, 0.5f, "close");
    }
    RefPtr<Node> m_content, m_star;
    int completed = 0;
};

class ExampleDialogLoader : public LayerLoader {
  public:
    static ExampleDialogLoader* create() {
        auto* l = new ExampleDialogLoader();
        l->autorelease();
        return l;
    }
    // Supplies the custom class in place of a plain layer; the parent and the reader are not
    // needed for that.
    Node* createNode(Node*, LayoutReader*) override { return ExampleDialog::create(); }
};

// The folders are made first because ofstream does not create them. The temporary stream closes at
// the end of the statement, so the text is on disk before the layout is read.
void writeFile(const std::string& path, const char* text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

} // namespace

int main() {
    // The process id in the name keeps runs at the same time out of each other's folder.
    std::string dir =
        (std::filesystem::temp_directory_path() / ("zelvo-layout-example-" + std::to_string(getpid())))
            .string();
    writeFile(dir + "/newccb/ui/ExampleDialog.ccbi", kDialog);
    writeFile(dir + "/newccb/ui/Star.ccbi", kStar);
    FileUtils::getInstance().addSearchPath(dir + "/", true);

    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);

    bool ok = true;
    {
        NodeLoaderLibrary* lib = NodeLoaderLibrary::create();
        // The loader has to be registered before the file is read, since the root's class is
        // looked up by this name.
        lib->registerNodeLoader("ExampleDialog", ExampleDialogLoader::create());
        RefPtr<LayoutReader> reader = LayoutReader::create(lib);
        std::printf("Reading newccb/ui/ExampleDialog.ccbi:\n");
        RefPtr<Node> root = reader->readNodeGraphFromFile("newccb/ui/ExampleDialog.ccbi");
        // Gives null for a failed read as well as for a root of another class, and the check below
        // covers both.
        auto* dialog = dynamic_cast<ExampleDialog*>(root.get());
        ok = dialog && dialog->m_content && dialog->m_star;
        if (ok) {
            AnimationManager* manager = reader->getAnimationManager();
            // "enter" is already running here, but no step has been made since, so the delegate is
            // in time for its completion.
            manager->setDelegate(dialog);
            std::printf("  plays by itself: \"%s\"; the star spins: \"%s\"\n",
                        manager->getRunningSequenceName().c_str(),
                        AnimationManager::forNode(dialog->m_star)->getRunningSequenceName().c_str());
            scene->addChild(dialog);
            // 30 steps are 0.5 s, past the 0.3 s of "enter", so the content has reached full scale
            // before the tap point is computed from it.
            for (int i = 0; i < 30; ++i)
                director->step(1.0f / 60);
            // The close item sits at (370, 270) in the 400 x 300 content centred on the screen.
            Vec2 tap = dialog->m_content->convertToWorldSpace(Vec2(370, 270));
            // Both calls use the same touch id and point, which makes them one tap on the close
            // item.
            TouchDispatcher::getInstance()->touchBegan(1, tap);
            TouchDispatcher::getInstance()->touchEnded(1, tap);
            // 40 steps are about 0.67 s, enough for the 0.5 s removal delay started by the tap.
            for (int i = 0; i < 40; ++i)
                director->step(1.0f / 60);
            std::printf("  %.3f s: dialog %s\n", director->getTotalTime(),
                        scene->getChildrenCount() == 0 ? "removed" : "still shown");
            // The dialog can still be read after its removal from the scene because root holds a
            // reference to it.
            ok = dialog->completed == 2 && scene->getChildrenCount() == 0 &&
                 manager->getRunningSequenceName().empty();
        }
    }
    director->reset();
    std::filesystem::remove_all(dir);
    std::printf(ok ? "done\n" : "FAILED\n");
    return ok ? 0 : 1;
}
