/*
 * Turns a picture reference into a new sprite, a nine-slice sprite or a new image on an existing
 * sprite. A leading '#' sends the reference to the sprite-frame cache, and other text is taken as
 * a file name. The creating and setting functions ask layoutImageExists() first, so a missing
 * picture ends in nullptr or false before the scene classes are called.
 */
#include "layout/LayoutImages.h"

#include "platform/FileUtils.h"
#include "scene/Scale9Sprite.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrameCache.h"

namespace eng {

namespace {
bool isFrame(const std::string& ref) {
    return !ref.empty() && ref[0] == '#';
}
// Needs a reference that isFrame() accepted: "#coin" gives "coin".
std::string frameName(const std::string& ref) {
    return ref.substr(1);
}
} // namespace

bool layoutImageExists(const std::string& ref) {
    if (ref.empty())
        return false;
    if (isFrame(ref))
        return SpriteFrameCache::getInstance()->spriteFrameByName(frameName(ref)) != nullptr;
    return FileUtils::getInstance().isFileExist(ref);
}

Sprite* createLayoutSprite(const std::string& ref) {
    if (!layoutImageExists(ref))
        return nullptr;
    return isFrame(ref) ? Sprite::createWithSpriteFrameName(frameName(ref)) : Sprite::create(ref);
}

Scale9Sprite* createLayoutScale9Sprite(const std::string& ref, const Rect& capInsets) {
    if (!layoutImageExists(ref))
        return nullptr;
    return isFrame(ref) ? Scale9Sprite::createWithSpriteFrameName(frameName(ref), capInsets)
                        : Scale9Sprite::create(ref, capInsets);
}

bool setLayoutSpriteImage(Sprite* sprite, const std::string& ref) {
    if (!sprite || !layoutImageExists(ref))
        return false;
    return isFrame(ref) ? sprite->setSpriteFrame(frameName(ref)) : sprite->setTexture(ref);
}

} // namespace eng
