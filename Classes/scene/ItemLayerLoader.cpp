/*
 * Supplies autoreleased loaders whose createNode gives the layout reader a new ItemLayer for each
 * bar.
 */
#include "scene/ItemLayerLoader.h"

#include "scene/ItemLayer.h"

ItemLayerLoader* ItemLayerLoader::loader() {
    auto* loader = new ItemLayerLoader();
    loader->autorelease();
    return loader;
}

eng::Node* ItemLayerLoader::createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) {
    return ItemLayer::create();
}
