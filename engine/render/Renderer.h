// The interface the node tree draws through. Nodes describe what they show (textured quads,
// triangles, coloured rectangles, text) in their own space together with the transform to
// world space (design points, origin at the lower left, y up); a backend turns that into
// pixels. The headless backend draws nothing and counts; the OpenGL backend draws.
//
// State calls nest: scissor rectangles intersect with the enclosing one, a stencil pass
// (beginStencil, the mask's draws, beginStencilContent, the content's draws, endStencil)
// may contain another, and draws between beginRenderTexture and endRenderTexture go into
// that target instead of the screen. A backend draws each call at once, in call order, so a
// render texture may be filled outside a frame (a node's onEnter, say).
//
// Texture coordinates are normalised (0..1) with v = 0 at the top row of the picture, as
// decoded images and render targets store their rows top first.
#pragma once

#include "base/Types.h"
#include "render/BlendFunc.h"
#include "render/TextAlignment.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class GLProgram;
class Texture2D;

struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 texCoord;
};

// Corners of a quad in the node's space.
struct Quad {
    Vertex bl, br, tl, tr;
};

struct QuadCommand {
    Texture2D* texture = nullptr;
    Quad quad;
    AffineTransform transform; // node to world
    BlendFunc blend;
    GLProgram* program = nullptr;
    // The texture rectangle in pixels (origin top left) and whether it is stored rotated,
    // for backends and tests that want them; the quad's texture coordinates already say it.
    Rect textureRect;
    bool rotated = false;
};

// Indexed triangles, textured or not (texture nullptr): progress timers, particles, polygons.
struct TrianglesCommand {
    Texture2D* texture = nullptr;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices; // three per triangle
    AffineTransform transform;
    BlendFunc blend;
    GLProgram* program = nullptr;
    const char* source = ""; // what produced it ("progress", "particles", "polygon"), for counting
};

struct RectCommand {
    Rect rect; // in the node's space
    Color4B color;
    AffineTransform transform;
    BlendFunc blend;
    GLProgram* program = nullptr;
};

// A line or block of text in a system font, laid out by the backend inside a box whose
// lower-left corner is the node's origin.
struct TextCommand {
    std::string text;
    std::string fontName;
    float fontSize = 12;
    Size box; // the label's content size
    Size dimensions; // wrap width and height asked for (0 = none)
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
    Color4B color;
    AffineTransform transform;
    BlendFunc blend;
    GLProgram* program = nullptr;
};

// A stencil pass: the mask's pixels whose alpha is above the threshold mark the area;
// the content is drawn inside it, or outside it when inverted.
struct StencilState {
    float alphaThreshold = 1;
    bool inverted = false;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Around the drawing of one frame of the running scene.
    virtual void beginFrame() {}
    virtual void endFrame() {}

    virtual void drawQuad(const QuadCommand& command) = 0;
    virtual void drawTriangles(const TrianglesCommand& command) = 0;
    virtual void drawRect(const RectCommand& command) = 0;
    virtual void drawText(const TextCommand& command) = 0;

    // Draws outside the rectangle (world space) are cut off until the matching pop.
    virtual void pushScissor(const Rect& worldRect) = 0;
    virtual void popScissor() = 0;

    virtual void beginStencil(const StencilState& state) = 0;
    virtual void beginStencilContent() = 0;
    virtual void endStencil() = 0;

    // `target` is a render-target texture; world space inside the pass is the target's own
    // pixel space (origin lower left).
    virtual void beginRenderTexture(Texture2D* target) = 0;
    virtual void clearRenderTexture(const Color4F& color) = 0;
    virtual void endRenderTexture() = 0;
};

} // namespace eng
