// A texture the program draws into: between begin() and end(), nodes visited through
// visitNode() (or any draw through the renderer) go into the texture instead of the screen.
// The result is shown by the sprite child, centred on the node. The renderer backend does
// the drawing; the headless one records the passes and applies clears to the pixels.
// The anchor starts at the centre; the content size is the texture's.
#pragma once

#include "base/RefPtr.h"
#include "platform/Texture2D.h"
#include "render/Renderer.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

namespace eng {

class RenderTexture : public Node {
public:
    // nullptr (logged) for a size below one pixel.
    static RenderTexture* create(int width, int height);

    // Starts a pass into the texture through the director's renderer.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Clears the texture (outside a pass it opens and closes one).
    void clear(float r, float g, float b, float a);
    void end();
    bool isDrawing() const { return m_drawing; }
    // Draws a node and its subtree into the open pass; the parent transform maps the node's
    // parent space to the texture's pixel space (identity: the node's position is in pixels).
    void visitNode(Node* node, const AffineTransform& parentTransform = AffineTransform());

    Sprite* getSprite() const { return m_sprite.get(); }
    Texture2D* getTexture() const { return m_texture.get(); }
    // The renderer of the open pass (the director's at begin()).
    Renderer* getPassRenderer() const { return m_passRenderer; }

    ~RenderTexture() override;

private:
    RenderTexture();

    RefPtr<Texture2D> m_texture;
    RefPtr<Sprite> m_sprite;
    Renderer* m_passRenderer = nullptr;
    bool m_drawing = false;
};

} // namespace eng
