/*
 * Creates a Layer and applies its touch and keypad settings once NodeLoader has applied the
 * general ones. Each setting is read, then set only if the file names it. The first bad value ends
 * the method, with the settings before it already applied.
 */
#include "layout/LayerLoader.h"

#include "base/Log.h"
#include "layout/LayoutDocument.h"
#include "layout/LayoutReader.h"
#include "scene/Layer.h"

namespace eng {

LayerLoader* LayerLoader::create() {
    auto* l = new LayerLoader();
    l->autorelease();
    return l;
}

Node* LayerLoader::createNode(Node*, LayoutReader*) {
    return Layer::create();
}

bool LayerLoader::onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                                    LayoutReader* reader) {
    if (!NodeLoader::onApplyProperties(node, spec, parentSize, reader))
        return false;
    auto* layer = dynamic_cast<Layer*>(node);
    ENG_ASSERT(layer != nullptr, "LayerLoader: the loader made no Layer");
    if (!layer)
        return true;
    // b serves three keys in turn, so after "swallowsTouches": true it is still true when
    // "touchEnabled" is absent. The spec.property checks keep such a leftover from the layer.
    bool b = false;
    int i = 0;
    if (!reader->optionalBool(spec, "swallowsTouches", b))
        return false;
    if (spec.property("swallowsTouches"))
        layer->setSwallowsTouches(b);
    if (!reader->optionalInt(spec, "touchPriority", i))
        return false;
    if (spec.property("touchPriority"))
        layer->setTouchPriority(i);
    if (!reader->optionalBool(spec, "touchEnabled", b))
        return false;
    if (spec.property("touchEnabled"))
        layer->setTouchEnabled(b);
    if (!reader->optionalBool(spec, "keypadEnabled", b))
        return false;
    if (spec.property("keypadEnabled"))
        layer->setKeypadEnabled(b);
    return true;
}

} // namespace eng
