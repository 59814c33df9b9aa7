// A picture within a texture: the rectangle it occupies (pixels, origin at the texture's
// top left, size as shown), whether it is stored turned 90 degrees clockwise to pack
// tighter, and, for frames whose transparent border was trimmed away, the size before
// trimming and the offset of the trimmed rectangle's centre from the original centre
// (points, y up). A sprite showing the frame takes the original size as its content size.
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Types.h"
#include "platform/Texture2D.h"

#include <string>

namespace eng {

class SpriteFrame : public Ref {
public:
    // The whole texture when rect is empty. nullptr when there is no texture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect = Rect());
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    // Through the texture cache; nullptr (logged by the cache) when the image cannot be read.
    static SpriteFrame* create(const std::string& imageFile, const Rect& rect = Rect());

    Texture2D* getTexture() const { return m_texture.get(); }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }
    // The rectangle the frame's pixels cover in the texture (width and height swapped when rotated).
    Rect getRectInTexture() const;

private:
    friend class SpriteFrameCache;
    SpriteFrame() = default;
    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

} // namespace eng
