// The OpenGL backend of the renderer: draws the node tree into the current GL context (an
// SDL2 window on the desktop, Mesa under Xvfb in tests). It needs OpenGL 2.1 with framebuffer
// objects; every program it draws with is compiled from its GLSL source on first use.
//
// Geometry is transformed to world space on the CPU and collected into batches; a batch is
// drawn when the texture, program, blend factors or clipping state change, or at the end of
// the frame. World space is mapped onto the director's viewport (design points, letter-boxed
// inside the window) or, inside a render-texture pass, onto the target's pixels.
//
// Clipping: scissor rectangles intersect; stencil passes nest up to eight deep, each pass
// owning one bit of the stencil buffer, so inverted and plain passes combine.
#pragma once

#include "render/Renderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class GLTextCache;

class GLRenderer : public Renderer {
  public:
    // The GL context must be current. Installs a text measurer that knows the real glyphs.
    GLRenderer();
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // The size of the window's drawable area in pixels.
    void setWindowSize(int width, int height);
    // Colour of the borders outside the design area.
    void setBorderColor(const Color4F& color) { m_border = color; }

    void beginFrame() override;
    void endFrame() override;

    void drawQuad(const QuadCommand& command) override;
    void drawTriangles(const TrianglesCommand& command) override;
    void drawRect(const RectCommand& command) override;
    void drawText(const TextCommand& command) override;

    void pushScissor(const Rect& worldRect) override;
    void popScissor() override;

    void beginStencil(const StencilState& state) override;
    void beginStencilContent() override;
    void endStencil() override;

    void beginRenderTexture(Texture2D* target) override;
    void clearRenderTexture(const Color4F& color) override;
    void endRenderTexture() override;

    // What the window shows now (call before the buffers are swapped): RGBA8, rows top first.
    bool readWindowPixels(int& width, int& height, std::vector<unsigned char>& rgba);
    // Draw calls issued to GL in the last frame (batches, not commands).
    int getBatchCount() const { return m_lastBatches; }

  private:
    struct GLVertex {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };
    struct StencilLevel {
        uint8_t bit;
        bool inverted;
        float alphaThreshold;
    };
    // The screen or a render target, with its own clipping state.
    struct Target {
        Texture2D* texture = nullptr;
        int width = 0, height = 0;
        std::vector<Rect> scissors; // in target pixels, bottom-left origin, already intersected
        std::vector<StencilLevel> stencils;
        bool maskPhase = false;
    };
    struct BatchKey {
        unsigned texture = 0;
        GLProgram* program = nullptr;
        BlendFunc blend;
        bool operator==(const BatchKey& o) const {
            return texture == o.texture && program == o.program && blend == o.blend;
        }
    };

    void addGeometry(const BatchKey& key, const GLVertex* vertices, size_t count, const uint16_t* indices,
                     size_t indexCount);
    void flush();
    BatchKey keyFor(Texture2D* texture, GLProgram* program, const BlendFunc& blend);
    unsigned textureName(Texture2D* texture);
    bool useProgram(GLProgram* program);
    void applyTargetState();
    void applyScissor();
    void applyStencil();
    Rect worldToTargetPixels(const Rect& world) const;
    void setProjection(float* mvp) const;
    unsigned whiteTexture();
    Target& top() { return m_targets.back(); }
    const Target& top() const { return m_targets.back(); }

    std::vector<Target> m_targets;
    std::vector<GLVertex> m_vertices;
    std::vector<uint16_t> m_indices;
    BatchKey m_key;
    bool m_haveKey = false;
    int m_windowWidth = 0, m_windowHeight = 0;
    Color4F m_border{0, 0, 0, 1};
    unsigned m_white = 0;
    int m_batches = 0;
    int m_lastBatches = 0;
    std::unique_ptr<GLTextCache> m_text;
};

} // namespace eng
