/*
 * Hands out autoreleased loaders whose nodes come from Element::create, whatever the parent and
 * reader are.
 */
#include "ElementLoader.h"

#include "Element.h"

ElementLoader* ElementLoader::loader() {
    auto* loader = new ElementLoader();
    loader->autorelease();
    return loader;
}

eng::Node* ElementLoader::createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) { return Element::create(); }
