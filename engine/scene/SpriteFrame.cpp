/*
 * Builds immutable-looking frame records over a texture; the shorter factories fill in defaults
 * and pass on to the five-argument create, which sets the fields.
 */
#include "scene/SpriteFrame.h"

#include "base/Log.h"
#include "platform/TextureCache.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    if (!texture) return nullptr;
    // The whole texture is used only when neither width nor height is positive; the given origin
    // is then dropped too.
    Rect r = rect.size.width > 0 || rect.size.height > 0 ? rect : Rect(Vec2(), texture->getContentSize());
    return create(texture, r, false, Vec2(), r.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    if (!texture) {
        log("SPRITE: a sprite frame needs a texture");
        return nullptr;
    }
    auto* frame = new SpriteFrame();
    frame->m_texture = texture;
    frame->m_rect = rect;
    frame->m_rotated = rotated;
    frame->m_offset = offset;
    frame->m_originalSize = originalSize;
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(const std::string& imageFile, const Rect& rect) {
    return create(TextureCache::getInstance()->addImage(imageFile), rect);
}

Rect SpriteFrame::getRectInTexture() const {
    if (!m_rotated) return m_rect;
    // m_rect holds the size as shown, so a rotated 30 x 40 frame covers 40 x 30 texture pixels
    // from the same origin.
    return Rect(m_rect.origin, Size(m_rect.size.height, m_rect.size.width));
}

} // namespace eng
