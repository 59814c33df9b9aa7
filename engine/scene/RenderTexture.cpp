/*
 * Redirects drawing into an off-screen texture that a child sprite then shows. A pass runs from
 * begin() to end(), and clearing and visiting nodes act on the renderer remembered at begin().
 * With no renderer the calls keep their pairing but draw nothing.
 */
#include "scene/RenderTexture.h"

#include "base/Log.h"
#include "director/Director.h"

namespace eng {

RenderTexture::RenderTexture() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

RenderTexture::~RenderTexture() {
    // A pass left open would leave the backend drawing into a texture about to go.
    if (m_drawing && m_passRenderer) m_passRenderer->endRenderTexture();
}

RenderTexture* RenderTexture::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("RENDERTEXTURE: cannot make a %dx%d render texture", width, height);
        return nullptr;
    }
    RefPtr<Texture2D> texture = Texture2D::createRenderTarget(width, height);
    if (!texture) return nullptr;
    auto* rt = new RenderTexture();
    rt->m_texture = texture;
    rt->m_sprite = Sprite::createWithTexture(texture);
    rt->setContentSize(texture->getContentSize());
    // The node's children are placed from its bottom left corner, so half the size centres the
    // sprite in the content box.
    rt->m_sprite->setPosition(float(width) / 2, float(height) / 2);
    rt->addChild(rt->m_sprite);
    rt->autorelease();
    return rt;
}

void RenderTexture::begin() {
    if (m_drawing) {
        log("RENDERTEXTURE: begin() while a pass is open");
        return;
    }
    // Remembered for the whole pass, so that end() closes it on the renderer that opened it even
    // if the director's has changed by then.
    m_passRenderer = Director::getInstance()->getRenderer();
    m_drawing = true;
    if (m_passRenderer) m_passRenderer->beginRenderTexture(m_texture);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (m_drawing && m_passRenderer) m_passRenderer->clearRenderTexture(Color4F(r, g, b, a));
}

// Inside a pass only the clear is issued and the pass stays open for further drawing.
void RenderTexture::clear(float r, float g, float b, float a) {
    if (m_drawing) {
        if (m_passRenderer) m_passRenderer->clearRenderTexture(Color4F(r, g, b, a));
        return;
    }
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::end() {
    if (!m_drawing) {
        log("RENDERTEXTURE: end() without begin()");
        return;
    }
    if (m_passRenderer) m_passRenderer->endRenderTexture();
    m_drawing = false;
    m_passRenderer = nullptr;
    // Done after the pass is closed, when the texture has its new contents.
    m_texture->markPixelsChanged();
}

void RenderTexture::visitNode(Node* node, const AffineTransform& parentTransform) {
    if (!node) return;
    if (!m_drawing) {
        log("RENDERTEXTURE: visitNode() outside begin() and end()");
        return;
    }
    if (m_passRenderer) node->visit(*m_passRenderer, parentTransform);
}

} // namespace eng
