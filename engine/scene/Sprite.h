// A picture on screen: a texture, or a rectangle of one (a sprite frame), drawn as one quad.
// Its content size is the real size of the picture (the untrimmed size for trimmed frames).
// The anchor point starts at the centre.
#pragma once

#include "base/RefPtr.h"
#include "platform/Texture2D.h"
#include "render/BlendFunc.h"
#include "render/Renderer.h"
#include "scene/Node.h"
#include "scene/SpriteFrame.h"

#include <string>

namespace eng {

class Sprite : public Node {
public:
    // A sprite with no picture yet.
    static Sprite* create();
    // The whole image, or one rectangle of it (pixels, origin top left). nullptr (logged)
    // when the image cannot be read.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // nullptr and one log line when the sprite-frame cache has no such frame.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    // For classes derived from Sprite: set up a sprite made with `new`, as the factories do.
    // false (logged) when the picture cannot be found; the sprite then shows nothing.
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    // Shows the whole of another texture (its size becomes the content size).
    virtual void setTexture(Texture2D* texture);
    // The same through the texture cache; false (logged) when the image cannot be read.
    bool setTexture(const std::string& file);
    Texture2D* getTexture() const { return m_texture.get(); }

    // Shows a rectangle of the texture; the content size becomes its size (or the untrimmed
    // size given).
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    // Where the shown rectangle sits in the content (trimmed frames are not at the origin).
    const Vec2& getOffsetPosition() const { return m_offsetPosition; }

    // Shows a sprite frame: its texture, rectangle, rotation and untrimmed size.
    void setDisplayFrame(SpriteFrame* frame);
    void setSpriteFrame(SpriteFrame* frame) { setDisplayFrame(frame); }
    // By name from the sprite-frame cache; false (logged) when it has no such frame.
    bool setSpriteFrame(const std::string& name);
    bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new frame describing what is shown now.
    SpriteFrame* displayFrame() const;

    void setFlipX(bool flip) { m_flipX = flip; }
    void setFlipY(bool flip) { m_flipY = flip; }
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    // The quad as drawn: corners in the node's space with texture coordinates and colour.
    Quad getQuad() const;

    void draw(Renderer& renderer, const AffineTransform& worldTransform) override;
    bool hasOwnStageEvents() const override;

protected:
    Sprite();

    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    bool m_rectRotated = false;
    Vec2 m_offsetPosition;
    Vec2 m_unflippedOffsetPositionFromCenter;
    bool m_flipX = false;
    bool m_flipY = false;
    BlendFunc m_blend;
};

} // namespace eng
