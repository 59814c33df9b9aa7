// Shapes drawn in vertex colours: filled and outlined polygons, dots and line segments
// (stencils of clipping nodes, debug outlines). Each call adds to what the node shows until
// clear(). Polygons are filled as a fan, so they should be convex.
#pragma once

#include "render/BlendFunc.h"
#include "render/Renderer.h"
#include "scene/Node.h"

#include <vector>

namespace eng {

class DrawNode : public Node {
public:
    static DrawNode* create();

    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void clear();

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    const std::vector<Vertex>& getVertices() const { return m_vertices; }
    const std::vector<uint16_t>& getIndices() const { return m_indices; }

    void draw(Renderer& renderer, const AffineTransform& worldTransform) override;

private:
    DrawNode();
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);

    std::vector<Vertex> m_vertices;
    std::vector<uint16_t> m_indices;
    BlendFunc m_blend;
};

} // namespace eng
