/*
 * Makes nine-slice sprites from "image" and "insets", both read in createNode because the sprite
 * cannot exist without its picture; the properties step is the inherited one.
 */
#include "layout/Scale9SpriteLoader.h"

#include "layout/LayoutDocument.h"
#include "layout/LayoutImages.h"
#include "layout/LayoutReader.h"
#include "scene/Scale9Sprite.h"

namespace eng {

Scale9SpriteLoader* Scale9SpriteLoader::create() {
    auto* l = new Scale9SpriteLoader();
    l->autorelease();
    return l;
}

Node* Scale9SpriteLoader::createNode(Node*, LayoutReader* reader) {
    const NodeSpec* spec = reader->getCurrentNodeSpec();
    if (!spec)
        return nullptr;
    std::string image;
    Rect insets;
    if (!reader->optionalString(*spec, "image", image) || !reader->optionalRect(*spec, "insets", insets))
        return nullptr;
    // Absent insets arrive here as a default Rect. A null sprite is reported and then returned,
    // which fails the node.
    Scale9Sprite* sprite = createLayoutScale9Sprite(image, insets);
    if (!sprite)
        reader->reportError("nine-slice picture \"" + image + "\" not found");
    return sprite;
}

} // namespace eng
