/*
 * Draws the visible part of a sprite's picture as triangles. shownOutline() turns the percentage,
 * midpoint and direction into points of a unit square, and draw() scales each point twice, to the
 * content size for its position and to the sprite's texture rectangle for its texture coordinate,
 * so the picture is cut off and not squeezed. The sprite is a source of texture, rectangle, flips
 * and blending; it is not added as a child.
 */
#include "scene/ProgressTimer.h"

#include "base/Log.h"
#include "scene/TextureRegion.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

// Where a ray from m in direction d (unit square, y up) leaves the square.
Vec2 exitPoint(const Vec2& m, const Vec2& d) {
    // The nearest edge in the direction of travel wins. From (0.5, 0.5) along (1, 0) only the
    // right edge counts, t is 0.5 and the result is (1, 0.5). Components near 0 are skipped
    // because they would divide by almost nothing.
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (1 - m.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -m.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - m.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -m.y / d.y);
    return Vec2(std::clamp(m.x + d.x * t, 0.0f, 1.0f), std::clamp(m.y + d.y * t, 0.0f, 1.0f));
}

// Clockwise angle from twelve o'clock, in [0, 2 pi).
float clockAngle(const Vec2& from, const Vec2& to) {
    // The arguments are swapped from the usual y, x order, which puts 0 at the top and makes
    // angles grow clockwise: a point straight to the right gives a quarter turn.
    float a = std::atan2(to.x - from.x, to.y - from.y);
    return a < 0 ? a + 2 * kPi : a;
}

} // namespace

ProgressTimer::ProgressTimer() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) {
        log("PROGRESS: a progress timer needs a sprite");
        return nullptr;
    }
    auto* timer = new ProgressTimer();
    timer->setSprite(sprite);
    timer->autorelease();
    return timer;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (!sprite) return;
    m_sprite = sprite;
    // Size and shader are taken over once, here. Texture, rectangle, flips and blending are read
    // from the sprite at each draw, so later changes to those do show.
    setContentSize(sprite->getContentSize());
    if (sprite->getShaderProgram()) setShaderProgram(sprite->getShaderProgram());
}

void ProgressTimer::setPercentage(float percentage) { m_percentage = std::clamp(percentage, 0.0f, 100.0f); }

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    m_midpoint = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    m_barChangeRate = Vec2(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
}

std::vector<Vec2> ProgressTimer::shownOutline() const {
    float alpha = m_percentage / 100.0f;
    if (alpha <= 0) return {};
    const Vec2& m = m_midpoint;
    if (m_type == Type::Bar) {
        // Along each axis the shown part is a fraction f of the whole, split around the midpoint.
        float fx = alpha * m_barChangeRate.x + (1 - m_barChangeRate.x);
        float fy = alpha * m_barChangeRate.y + (1 - m_barChangeRate.y);
        // The hidden remainder is shared out by the midpoint. With rate 1, 25 percent and a
        // midpoint of 0.5 the fraction is 0.25 and the bar spans 0.375 to 0.625; with a midpoint
        // of 0 it starts at the left edge and spans 0 to 0.25.
        float x0 = m.x * (1 - fx), x1 = x0 + fx;
        float y0 = m.y * (1 - fy), y1 = y0 + fy;
        if (x1 <= x0 || y1 <= y0) return {};
        return {Vec2(x0, y0), Vec2(x1, y0), Vec2(x0, y1), Vec2(x1, y1)};
    }
    // Radial: a fan from the midpoint, from twelve o'clock through the sweep angle, passing
    // every corner of the square that lies within the sweep.
    float sweep = alpha * 2 * kPi;
    float dir = m_reverse ? -1.0f : 1.0f;
    std::vector<Vec2> fan{m, exitPoint(m, Vec2(0, 1))};
    struct Corner {
        float angle;
        Vec2 p;
    };
    std::vector<Corner> corners;
    for (const Vec2& c : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        // A midpoint lying on a corner has no direction to it, and the fan already contains that
        // point.
        if (c == m) continue;
        float a = clockAngle(m, c);
        // Reversed angles are measured the other way round. 0 has to stay 0, or a corner straight
        // above the midpoint would move to the end of the sweep.
        if (m_reverse) a = a == 0 ? 0 : 2 * kPi - a;
        // Corners exactly at the start or end of the sweep are left out because the rim points
        // there cover them. At 25 percent from the centre only (1, 1) is inside, and the outline
        // is (0.5, 0.5), (0.5, 1), (1, 1), (1, 0.5).
        if (a > 0 && a < sweep) corners.push_back({a, c});
    }
    std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.angle < b.angle; });
    for (const auto& c : corners) fan.push_back(c.p);
    if (alpha < 1) {
        fan.push_back(exitPoint(m, Vec2(dir * std::sin(sweep), std::cos(sweep))));
    } else {
        fan.push_back(fan[1]); // closes the full circle
    }
    return fan;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& worldTransform) {
    if (!m_sprite || !m_sprite->getTexture()) return;
    std::vector<Vec2> outline = shownOutline();
    if (outline.empty()) return;
    const Size& size = getContentSize();
    const Rect& rect = m_sprite->getTextureRect();
    TextureRegion region{m_sprite->getTexture(), rect, m_sprite->isTextureRectRotated()};
    const Color3B& c = getDisplayedColor();
    Color4B color(c.r, c.g, c.b, getDisplayedOpacity());
    TrianglesCommand command;
    command.texture = m_sprite->getTexture();
    command.transform = worldTransform;
    command.blend = m_sprite->getBlendFunc();
    command.program = getShaderProgram();
    command.source = "progress";
    for (const Vec2& p : outline) {
        float u = m_sprite->isFlipX() ? 1 - p.x : p.x;
        // Outline points have y upwards while the picture is measured from its top, so the
        // unflipped case is the one that inverts.
        float v = m_sprite->isFlipY() ? p.y : 1 - p.y;
        command.vertices.push_back(
            {Vec2(p.x * size.width, p.y * size.height), color, region.texCoord(u * rect.size.width, v * rect.size.height)});
    }
    if (m_type == Type::Bar) {
        command.indices = {0, 1, 2, 2, 1, 3};
    } else {
        // Each triangle joins the midpoint, vertex 0, to two neighbouring rim points. A full
        // circle from the centre has 7 points and so 5 triangles.
        for (size_t i = 1; i + 1 < command.vertices.size(); ++i) {
            command.indices.push_back(0);
            command.indices.push_back(uint16_t(i));
            command.indices.push_back(uint16_t(i + 1));
        }
    }
    renderer.drawTriangles(command);
}

} // namespace eng
