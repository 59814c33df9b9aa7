/*
 * Turns a texture, a rectangle of one or a sprite frame into a single textured quad for the
 * renderer. The factories run an init method on a new sprite, and the init and setter paths that
 * change the picture end in the three-argument setTextureRect, which stores the rectangle and
 * derives the content size and offset from it. That method reads the stored frame offset, so
 * texture and offset are set before it is called. Nothing is cached for drawing: draw builds the
 * quad afresh from the current rectangle, offset, flips and colour.
 */
#include "scene/Sprite.h"

#include "base/Log.h"
#include "platform/GLProgram.h"
#include "platform/ShaderCache.h"
#include "platform/TextureCache.h"
#include "scene/SpriteFrameCache.h"
#include "scene/TextureRegion.h"

#include <typeinfo>
#include <utility>

namespace eng {

Sprite::Sprite() {
    // The key is made once: sprites are made for every piece of the board.
    static const std::string textured(GLProgram::SHADER_POSITION_TEXTURE_COLOR);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setShaderProgram(ShaderCache::getInstance()->programForKey(textured));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) {
        log("SPRITE: no texture to show");
        return false;
    }
    m_texture = texture;
    // Cleared before setTextureRect, which adds this offset in; a value left from an earlier
    // trimmed frame would shift the new picture.
    m_unflippedOffsetPositionFromCenter = Vec2();
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) {
        log("SPRITE: no texture to show");
        return false;
    }
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    // The null test short-circuits, so a failed load does not reach initWithTexture and log a
    // second line.
    return texture && initWithTexture(texture); // the cache has logged a failure
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return texture && initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("SPRITE: no sprite frame to show");
        return false;
    }
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        log("SPRITE: no sprite frame named \"%s\"", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

namespace {

// new + init + autorelease, or nullptr when init fails.
template <typename Init> Sprite* made(Sprite* sprite, Init init) {
    // On failure the sprite is deleted directly, which is sound only because autorelease has not
    // been called yet; the pool would otherwise hold a dangling pointer. On success the caller
    // gets an autoreleased sprite and must retain it to keep it.
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

} // namespace

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& file) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

void Sprite::setTexture(Texture2D* texture) {
    m_texture = texture;
    m_unflippedOffsetPositionFromCenter = Vec2();
    // A null texture is accepted here, unlike in initWithTexture: rectangle and content size
    // become empty, and draw then skips the sprite.
    Rect whole = texture ? Rect(Vec2(), texture->getContentSize()) : Rect();
    setTextureRect(whole, false, whole.size);
}

bool Sprite::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    // Returns before anything changes, so a failed load leaves the current picture showing.
    if (!texture) return false;
    setTexture(texture);
    return true;
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    m_rect = rect;
    m_rectRotated = rotated;
    setContentSize(untrimmedSize);
    // The shown rectangle is centred in the untrimmed box, moved by the frame's offset.
    m_offsetPosition = Vec2((untrimmedSize.width - rect.size.width) / 2 + m_unflippedOffsetPositionFromCenter.x,
                            (untrimmedSize.height - rect.size.height) / 2 + m_unflippedOffsetPositionFromCenter.y);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) {
        log("SPRITE: no sprite frame to show");
        return;
    }
    m_texture = frame->getTexture();
    // Must come before setTextureRect, which uses it to place the trimmed rectangle. A null frame
    // has already returned above, leaving the old picture in place.
    m_unflippedOffsetPositionFromCenter = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        log("SPRITE: no sprite frame named \"%s\"", name.c_str());
        return false;
    }
    setDisplayFrame(frame);
    return true;
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Compares texture, rectangle and rotation only; frames that differ just in offset or
    // untrimmed size count as the same.
    return frame && frame->getTexture() == m_texture.get() && frame->getRect() == m_rect &&
           frame->isRotated() == m_rectRotated;
}

SpriteFrame* Sprite::displayFrame() const {
    // The current content size goes in as the untrimmed size, so a content size set after the
    // picture is carried into the new frame.
    return SpriteFrame::create(m_texture.get(), m_rect, m_rectRotated, m_unflippedOffsetPositionFromCenter,
                               getContentSize());
}

Quad Sprite::getQuad() const {
    const Size& content = getContentSize();
    const float w = m_rect.size.width, h = m_rect.size.height;
    // Flipping mirrors the picture inside the content box, trimmed margins included.
    float x0 = m_flipX ? content.width - m_offsetPosition.x - w : m_offsetPosition.x;
    // With a 100 wide box, offset 25 and width 60, the left margin is 25 and the right one 15;
    // flipping in x starts the quad at 100 - 25 - 60 = 15, which exchanges the margins. The y axis
    // works the same way.
    float y0 = m_flipY ? content.height - m_offsetPosition.y - h : m_offsetPosition.y;
    Quad q;
    q.bl.position = Vec2(x0, y0);
    q.br.position = Vec2(x0 + w, y0);
    q.tl.position = Vec2(x0, y0 + h);
    q.tr.position = Vec2(x0 + w, y0 + h);
    TextureRegion region{m_texture.get(), m_rect, m_rectRotated};
    // Texture rows count down from the top while node space counts up, so the bottom corners take
    // h and the top ones 0. The region is given the rotation flag, so w and h stay the upright
    // size here.
    q.bl.texCoord = region.texCoord(0, h);
    q.br.texCoord = region.texCoord(w, h);
    q.tl.texCoord = region.texCoord(0, 0);
    q.tr.texCoord = region.texCoord(w, 0);
    // Only texture coordinates are swapped; the corner positions keep their order. With both flips
    // set the two swaps combine into a half turn.
    if (m_flipX) {
        std::swap(q.bl.texCoord, q.br.texCoord);
        std::swap(q.tl.texCoord, q.tr.texCoord);
    }
    if (m_flipY) {
        std::swap(q.bl.texCoord, q.tl.texCoord);
        std::swap(q.br.texCoord, q.tr.texCoord);
    }
    const Color3B& c = getDisplayedColor();
    Color4B color(c.r, c.g, c.b, getDisplayedOpacity());
    q.bl.color = q.br.color = q.tl.color = q.tr.color = color;
    return q;
}

// Compares the exact dynamic type, so an object of any derived class answers true, even one that
// overrides nothing.
bool Sprite::hasOwnStageEvents() const { return typeid(*this) != typeid(Sprite); }

void Sprite::draw(Renderer& renderer, const AffineTransform& worldTransform) {
    // Covers a sprite made by create() with no picture yet, and empty rectangles, before a command
    // is built.
    if (!m_texture || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    QuadCommand command;
    command.texture = m_texture.get();
    command.quad = getQuad();
    command.transform = worldTransform;
    command.blend = m_blend;
    command.program = getShaderProgram();
    command.textureRect = m_rect;
    command.rotated = m_rectRotated;
    renderer.drawQuad(command);
}

} // namespace eng
