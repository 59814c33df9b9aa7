/*
 * Stretches a picture to any size while its corners keep theirs, by cutting it into a grid of
 * three by three. The cap insets, in picture units from the top left, mark the centre cell;
 * getQuads() lays the cells out over the content size and draw() sends one command for each.
 * Nothing is cached between draws, so a new size, frame or inset takes effect at the next one. The
 * factory functions refuse a missing frame, and the geometry code relies on that, reading m_frame
 * without a check.
 */
#include "scene/Scale9Sprite.h"

#include "base/Log.h"
#include "platform/GLProgram.h"
#include "platform/ShaderCache.h"
#include "platform/TextureCache.h"
#include "scene/SpriteFrameCache.h"
#include "scene/TextureRegion.h"

#include <algorithm>

namespace eng {

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setShaderProgram(ShaderCache::getInstance()->programForKey(GLProgram::SHADER_POSITION_TEXTURE_COLOR));
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return nullptr;
    return createWithSpriteFrame(SpriteFrame::create(texture), capInsets);
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return nullptr;
    return createWithSpriteFrame(SpriteFrame::create(texture, rect), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) {
        log("SPRITE: a nine-slice sprite needs a picture");
        return nullptr;
    }
    auto* sprite = new Scale9Sprite();
    sprite->m_frame = frame;
    sprite->m_capInsets = capInsets;
    // The node starts at the picture's own size, where nothing is stretched yet.
    sprite->setContentSize(frame->getRect().size);
    sprite->autorelease();
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        log("SPRITE: no sprite frame named \"%s\"", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) { m_capInsets = capInsets; }

// A null frame is ignored, which keeps m_frame valid for drawing. The content size stays as it
// was, so the new picture is stretched to the size already set.
void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame) m_frame = frame;
}

Rect Scale9Sprite::effectiveInsets() const {
    const Size& size = m_frame->getRect().size;
    // Insets left at zero mean equal thirds: a picture 30 wide is cut at 10 and 20.
    if (m_capInsets.size.width <= 0 && m_capInsets.size.height <= 0 && m_capInsets.origin == Vec2())
        return Rect(size.width / 3, size.height / 3, size.width / 3, size.height / 3);
    // Each far edge is clamped between its near edge and the picture's size, so the cuts are in
    // order and no cell has a negative size. An inset from 10 with a width of 100 in a picture 30
    // wide ends at 30 and leaves no right cap.
    float x0 = std::clamp(m_capInsets.getMinX(), 0.0f, size.width);
    float y0 = std::clamp(m_capInsets.getMinY(), 0.0f, size.height);
    float x1 = std::clamp(m_capInsets.getMaxX(), x0, size.width);
    float y1 = std::clamp(m_capInsets.getMaxY(), y0, size.height);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::vector<Quad> Scale9Sprite::getQuads() const {
    const Size& original = m_frame->getRect().size;
    const Size& target = getContentSize();
    Rect insets = effectiveInsets();
    // Picture columns and rows (from the top left) and where they go in the node (from the
    // bottom left). When the node is smaller than the two caps together, the caps shrink
    // in proportion and the centre vanishes.
    float srcX[4] = {0, insets.getMinX(), insets.getMaxX(), original.width};
    float srcY[4] = {0, insets.getMinY(), insets.getMaxY(), original.height};
    // Places the four cut lines of one axis. Cuts at 0, 10, 20, 30 over a length of 100 go to 0,
    // 10, 90, 100, so only the middle grows. Over a length of 10 the caps need 20, shrink is 0.5
    // and the lines fall at 0, 5, 5, 10.
    auto layout = [](const float* src, float total, float* dst) {
        float caps = src[1] + (src[3] - src[2]);
        // Testing for caps above 0 avoids dividing by zero when the centre cell covers the whole
        // axis.
        float shrink = caps > total && caps > 0 ? total / caps : 1.0f;
        dst[0] = 0;
        dst[1] = src[1] * shrink;
        dst[3] = total;
        // Measured back from the far end, so the last cap stays attached to that edge at any
        // length.
        dst[2] = total - (src[3] - src[2]) * shrink;
    };
    float dstX[4], dstYDown[4];
    layout(srcX, target.width, dstX);
    layout(srcY, target.height, dstYDown);
    TextureRegion region{m_frame->getTexture(), m_frame->getRect(), m_frame->isRotated()};
    const Color3B& c = getDisplayedColor();
    Color4B color(c.r, c.g, c.b, getDisplayedOpacity());
    std::vector<Quad> quads;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Cells with no width or height in the picture are dropped, as are those the layout
            // has squeezed to nothing, so there can be fewer than nine quads.
            if (srcX[col + 1] <= srcX[col] || srcY[row + 1] <= srcY[row]) continue;
            if (dstX[col + 1] <= dstX[col] || dstYDown[row + 1] <= dstYDown[row]) continue;
            float left = dstX[col], right = dstX[col + 1];
            // Rows were laid out downwards from the top edge, but node positions run upwards. At a
            // height of 100, the row from 0 to 10 becomes the strip from 90 to 100.
            float top = target.height - dstYDown[row], bottom = target.height - dstYDown[row + 1];
            Quad q;
            q.bl.position = Vec2(left, bottom);
            q.br.position = Vec2(right, bottom);
            q.tl.position = Vec2(left, top);
            q.tr.position = Vec2(right, top);
            // Picture coordinates keep their downward direction, so the bottom corners take the
            // next row's cut line. The region receives the frame's rotation flag along with its
            // rectangle, so the cuts here are made as if the picture were upright.
            q.bl.texCoord = region.texCoord(srcX[col], srcY[row + 1]);
            q.br.texCoord = region.texCoord(srcX[col + 1], srcY[row + 1]);
            q.tl.texCoord = region.texCoord(srcX[col], srcY[row]);
            q.tr.texCoord = region.texCoord(srcX[col + 1], srcY[row]);
            // One colour for all four corners: the node's displayed colour with its displayed
            // opacity as alpha.
            q.bl.color = q.br.color = q.tl.color = q.tr.color = color;
            quads.push_back(q);
        }
    }
    return quads;
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& worldTransform) {
    for (const Quad& q : getQuads()) {
        QuadCommand command;
        command.texture = m_frame->getTexture();
        command.quad = q;
        command.transform = worldTransform;
        command.blend = m_blend;
        command.program = getShaderProgram();
        // This is the rectangle of the whole frame, the same for every cell; the part a cell shows
        // is given by the texture coordinates in its quad.
        command.textureRect = m_frame->getRect();
        command.rotated = m_frame->isRotated();
        renderer.drawQuad(command);
    }
}

} // namespace eng
