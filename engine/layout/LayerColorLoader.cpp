/*
 * Creates LayerColor nodes in place of plain layers, and leaves their properties to the inherited
 * LayerLoader code.
 */
#include "layout/LayerColorLoader.h"

#include "scene/LayerColor.h"

namespace eng {

LayerColorLoader* LayerColorLoader::create() {
    auto* l = new LayerColorLoader();
    l->autorelease();
    return l;
}

Node* LayerColorLoader::createNode(Node*, LayoutReader*) {
    return LayerColor::create();
}

} // namespace eng
