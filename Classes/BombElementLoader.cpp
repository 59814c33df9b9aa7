/*
 * Supplies the layout reader with a fresh, autoreleased BombElement for each node of that class.
 */
#include "BombElementLoader.h"

#include "BombElement.h"

BombElementLoader* BombElementLoader::loader() {
    auto* loader = new BombElementLoader();
    loader->autorelease();
    return loader;
}

eng::Node* BombElementLoader::createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) {
    return BombElement::create();
}
