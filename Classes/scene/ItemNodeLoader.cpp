/*
 * Hands the layout reader a fresh ItemNode for each node it asks for; the loader itself is
 * autoreleased.
 */
#include "scene/ItemNodeLoader.h"

#include "scene/ItemNode.h"

ItemNodeLoader* ItemNodeLoader::loader() {
    auto* loader = new ItemNodeLoader();
    loader->autorelease();
    return loader;
}

eng::Node* ItemNodeLoader::createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) {
    return ItemNode::create();
}
