/*
 * Makes an empty sprite first and gives it its picture, flips and blend in onApplyProperties.
 * Since the node exists without a picture, a missing one is only reported as a missing asset,
 * while an unknown blend name is an error that stops the reading.
 */
#include "layout/SpriteLoader.h"

#include "base/Log.h"
#include "layout/LayoutDocument.h"
#include "layout/LayoutImages.h"
#include "layout/LayoutReader.h"
#include "scene/Sprite.h"

namespace eng {

SpriteLoader* SpriteLoader::create() {
    auto* l = new SpriteLoader();
    l->autorelease();
    return l;
}

Node* SpriteLoader::createNode(Node*, LayoutReader*) {
    return Sprite::create();
}

// Names match exactly, case included. An unknown name leaves `out` untouched, so use it only after
// true.
bool SpriteLoader::blendFromName(const std::string& name, BlendFunc& out) {
    if (name == "alpha")
        out = BlendFunc::alphaNonPremultiplied();
    else if (name == "premultiplied")
        out = BlendFunc::alphaPremultiplied();
    else if (name == "additive")
        out = BlendFunc::additive();
    else if (name == "opaque")
        out = BlendFunc::disable();
    else
        return false;
    return true;
}

bool SpriteLoader::onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                                     LayoutReader* reader) {
    if (!NodeLoader::onApplyProperties(node, spec, parentSize, reader))
        return false;
    auto* sprite = dynamic_cast<Sprite*>(node);
    ENG_ASSERT(sprite != nullptr, "SpriteLoader: the loader made no Sprite");
    if (!sprite)
        return true;
    // This overload of optionalString sets a pointer instead of filling a string. Both pointers
    // start at a shared empty string, so they can be dereferenced below even when the layout gives
    // neither key.
    static const std::string none;
    const std::string* image = &none;
    const std::string* blend = &none;
    bool flipX = false, flipY = false;
    if (!reader->optionalString(spec, "image", image) || !reader->optionalBool(spec, "flipX", flipX) ||
        !reader->optionalBool(spec, "flipY", flipY) || !reader->optionalString(spec, "blend", blend))
        return false;
    if (!image->empty() && !setLayoutSpriteImage(sprite, *image))
        reader->reportMissingAsset("picture \"" + *image + "\" not found; the sprite stays empty");
    sprite->setFlipX(flipX);
    sprite->setFlipY(flipY);
    // Without "blend" the sprite keeps the blend it has. Setting it after the picture lets the
    // layout's choice win over one made while the picture was set.
    if (!blend->empty()) {
        BlendFunc b;
        if (!blendFromName(*blend, b)) {
            reader->reportError("unknown blend \"" + *blend + "\"");
            return false;
        }
        sprite->setBlendFunc(b);
    }
    return true;
}

} // namespace eng
