/*
 * Gives the layout reader autoreleased ReduceHp views; the parent and the reader are ignored.
 */
#include "ReduceHpLoader.h"

#include "ReduceHp.h"

ReduceHpLoader* ReduceHpLoader::loader() {
    auto* loader = new ReduceHpLoader();
    loader->autorelease();
    return loader;
}

eng::Node* ReduceHpLoader::createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) { return ReduceHp::create(); }
