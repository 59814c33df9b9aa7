/*
 * Gathers coloured triangles and hands them to the renderer as one indexed command. Each shape is
 * turned into triangles when it is added, through addTriangle, so the lists hold plain geometry in
 * the node's space and draw has nothing left to compute but opacity.
 */
#include "scene/DrawNode.h"

#include "base/Log.h"
#include "platform/GLProgram.h"
#include "platform/ShaderCache.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Clamps each channel to 0..1 and rounds to the nearest step: 0.5 gives 0.5 * 255 + 0.5 = 128.
Color4B to4B(const Color4F& c) {
    auto b = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return Color4B(b(c.r), b(c.g), b(c.b), b(c.a));
}

} // namespace

DrawNode::DrawNode() {
    setShaderProgram(ShaderCache::getInstance()->programForKey(GLProgram::SHADER_POSITION_COLOR));
}

DrawNode* DrawNode::create() {
    auto* node = new DrawNode();
    node->autorelease();
    return node;
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    // Indices are 16 bits. The list can reach 65535 vertices (21845 triangles) with 65534 as the
    // highest index; a triangle beyond that is dropped whole, so indices and vertices stay in
    // step.
    if (m_vertices.size() + 3 > 65535) {
        log("DRAWNODE: too many shapes in one node; the rest is left out");
        return;
    }
    auto base = uint16_t(m_vertices.size());
    for (const Vec2& p : {a, b, c}) m_vertices.push_back({p, color, Vec2()});
    for (uint16_t k = 0; k < 3; ++k) m_indices.push_back(uint16_t(base + k));
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!vertices || count < 3) return;
    Color4B fill = to4B(fillColor);
    // A fully transparent fill adds nothing, which leaves an outline only. Four points give the
    // triangles (0,1,2) and (0,2,3).
    if (fill.a > 0)
        for (int i = 1; i + 1 < count; ++i) addTriangle(vertices[0], vertices[i], vertices[i + 1], fill);
    // Each edge is centred on the outline, so half the border lies outside the shape. The modulo
    // joins the last point to the first.
    if (borderWidth > 0)
        for (int i = 0; i < count; ++i) drawSegment(vertices[i], vertices[(i + 1) % count], borderWidth / 2, borderColor);
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    if (radius <= 0) return;
    const int segments = 16;
    Color4B c = to4B(color);
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * 3.14159265f * float(i) / segments, a1 = 2 * 3.14159265f * float(i + 1) / segments;
        addTriangle(position, position + Vec2(std::cos(a0), std::sin(a0)) * radius,
                    position + Vec2(std::cos(a1), std::sin(a1)) * radius, c);
    }
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    Vec2 d = to - from;
    float len = d.length();
    if (len <= 0 || radius <= 0) return;
    // The direction turned a quarter left and scaled to radius, the half width. From (0,0) to
    // (10,0) with radius 2, n is (0,2) and the quad covers y from -2 to 2. The check above keeps
    // len from being a zero divisor.
    Vec2 n = Vec2(-d.y, d.x) / len * radius;
    Color4B c = to4B(color);
    addTriangle(from - n, from + n, to + n, c);
    addTriangle(from - n, to + n, to - n, c);
}

void DrawNode::clear() {
    m_vertices.clear();
    m_indices.clear();
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& worldTransform) {
    if (m_indices.empty()) return;
    TrianglesCommand command;
    // These are copies, so scaling the alpha below leaves the stored colours as they were given.
    command.vertices = m_vertices;
    command.indices = m_indices;
    // Opacity of the node scales every shape's alpha.
    uint8_t opacity = getDisplayedOpacity();
    if (opacity != 255)
        for (auto& v : command.vertices) v.color.a = uint8_t(int(v.color.a) * opacity / 255);
    command.transform = worldTransform;
    command.blend = m_blend;
    command.program = getShaderProgram();
    command.source = "polygon";
    renderer.drawTriangles(command);
}

} // namespace eng
