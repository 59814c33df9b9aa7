/*
 * Builds the table that lets the layout reader turn class names found in the dialog layouts into
 * nodes. Each name is paired with a loader whose createNode supplies the node. A dialog such as
 * GemStorePopLayer hands a fresh table to its own layout read, so nothing is kept here between
 * calls.
 */
#include "scene/DialogLibrary.h"

#include "scene/BuyItemPopLayer.h"
#include "scene/GemStorePopLayer.h"
#include "scene/ItemNodeLoader.h"
#include "scene/LevelTargetNode.h"
#include "scene/LevelTargetPopLayer.h"
#include "scene/OutMovePopLayer.h"
#include "scene/PausePopLayer.h"
#include "scene/RestoreHeartPopLayer.h"
#include "scene/StartLevelLayer.h"
#include "scene/TopListNode.h"

#include "layout/NodeLoader.h"

namespace {
// Serves a class that needs nothing from its loader beyond T::create(), ignoring parent and
// reader. T must derive from eng::Node, or the return does not compile.
template <class T>
class PlainNodeLoader : public eng::NodeLoader {
public:
    static PlainNodeLoader* create() {
        auto* loader = new PlainNodeLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node*, eng::LayoutReader*) override { return T::create(); }
};
} // namespace

eng::NodeLoaderLibrary* DialogLibrary::create() {
    eng::NodeLoaderLibrary* lib = eng::NodeLoaderLibrary::create();
    // The strings have to match the class names stored in the layouts, not the C++ names.
    lib->registerNodeLoader("StartLevelLayer", StartLevelLayerLoader::create());
    lib->registerNodeLoader("BuyItemPopLayer", BuyItemPopLayerLoader::create());
    lib->registerNodeLoader("RestoreHeartPopLayer", RestoreHeartPopLayerLoader::create());
    lib->registerNodeLoader("GemStorePopLayer", GemStorePopLayerLoader::create());
    lib->registerNodeLoader("LevelTargetPopLayer", LevelTargetPopLayerLoader::create());
    lib->registerNodeLoader("PausePopLayer", PausePopLayerLoader::create());
    lib->registerNodeLoader("OutMovePopLayer", OutMovePopLayerLoader::create());
    lib->registerNodeLoader("ItemNode", ItemNodeLoader::loader());
    lib->registerNodeLoader("TopListNode", TopListNodeLoader::loader());
    lib->registerNodeLoader("LevelTargetNode", PlainNodeLoader<LevelTargetNode>::create());
    return lib;
}
