/*
 * Keeps a map from class name to loader and fills it with the engine's own set on request. Both
 * factories hand out an autoreleased library, differing only in whether registerDefaultNodeLoaders
 * runs first. Registration and lookup share the one map, so a later registration under a taken
 * name decides what getNodeLoader returns from then on.
 */
#include "layout/NodeLoaderLibrary.h"

#include "base/Log.h"
#include "layout/ControlButtonLoader.h"
#include "layout/LabelBMFontLoader.h"
#include "layout/LabelTTFLoader.h"
#include "layout/LayerColorLoader.h"
#include "layout/LayerLoader.h"
#include "layout/MenuItemImageLoader.h"
#include "layout/MenuItemLoader.h"
#include "layout/MenuLoader.h"
#include "layout/NodeLoader.h"
#include "layout/ParticleSystemLoader.h"
#include "layout/Scale9SpriteLoader.h"
#include "layout/SpriteLoader.h"

namespace eng {

NodeLoaderLibrary* NodeLoaderLibrary::create() {
    auto* lib = new NodeLoaderLibrary();
    lib->registerDefaultNodeLoaders();
    lib->autorelease();
    return lib;
}

NodeLoaderLibrary* NodeLoaderLibrary::createEmpty() {
    auto* lib = new NodeLoaderLibrary();
    lib->autorelease();
    return lib;
}

// The map holds a RefPtr, so assigning releases the loader that had this name before and keeps the
// new one alive past its autorelease. The null test after the assertion keeps a null entry out of
// the map where assertions are compiled out.
void NodeLoaderLibrary::registerNodeLoader(const std::string& className, NodeLoader* loader) {
    ENG_ASSERT(loader != nullptr, "NodeLoaderLibrary::registerNodeLoader: loader is null");
    if (!loader)
        return;
    m_loaders[className] = loader;
}

void NodeLoaderLibrary::unregisterNodeLoader(const std::string& className) {
    m_loaders.erase(className);
}

// The pointer is borrowed from the map: retain it if it must outlive an unregister or a
// replacement. An unknown name gives nullptr and adds no entry.
NodeLoader* NodeLoaderLibrary::getNodeLoader(const std::string& className) const {
    auto it = m_loaders.find(className);
    return it == m_loaders.end() ? nullptr : it->second.get();
}

// Called again on a library in use, this puts the engine's loaders back over custom ones
// registered under these names; other names are untouched.
void NodeLoaderLibrary::registerDefaultNodeLoaders() {
    registerNodeLoader("Node", NodeLoader::create());
    registerNodeLoader("Layer", LayerLoader::create());
    registerNodeLoader("LayerColor", LayerColorLoader::create());
    registerNodeLoader("Menu", MenuLoader::create());
    registerNodeLoader("MenuItem", MenuItemLoader::create());
    registerNodeLoader("MenuItemImage", MenuItemImageLoader::create());
    registerNodeLoader("ControlButton", ControlButtonLoader::create());
    registerNodeLoader("Sprite", SpriteLoader::create());
    registerNodeLoader("Scale9Sprite", Scale9SpriteLoader::create());
    registerNodeLoader("LabelBMFont", LabelBMFontLoader::create());
    registerNodeLoader("LabelTTF", LabelTTFLoader::create());
    registerNodeLoader("ParticleSystem", ParticleSystemLoader::create());
}

} // namespace eng
