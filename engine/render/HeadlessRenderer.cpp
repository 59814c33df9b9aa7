/*
 * Stands in for a GPU backend by describing draw calls instead of executing them. Each draw
 * command becomes a DrawRecord, which record() stamps with the current scissor, stencil and
 * render-target state and adds to the counters. Those states are stacks, so every push or begin
 * needs its matching pop or end before the frame closes. Misuse is counted and logged by fault(),
 * and the run goes on. Records cover the latest frame, while counters grow until reset().
 */
#include "render/HeadlessRenderer.h"

#include "base/Log.h"
#include "platform/GLProgram.h"
#include "platform/Texture2D.h"

#include <algorithm>

namespace eng {

namespace {

// Gives textures without a path a fixed label, so they can still be counted. An empty name means
// no texture and is left out of the per-texture counts.
std::string textureName(const Texture2D* texture) {
    if (!texture) return "";
    if (texture->isRenderTarget()) return "<target>";
    return texture->getPath().empty() ? "<memory>" : texture->getPath();
}

std::string programName(const GLProgram* program) { return program ? program->getKey() : std::string(); }

// Smallest upright box around the points: (1,5) and (4,2) give x 1, y 2, width 3, height 3.
// Starting from the first point rather than zero keeps the origin out of the box.
Rect boundsOf(const std::vector<Vec2>& points) {
    if (points.empty()) return {};
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const auto& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Overlap of two boxes: 0,0,10,10 and 6,4,10,10 give 6,4,4,6. Boxes that do not touch get a width
// or height of 0 instead of a negative one.
Rect intersection(const Rect& a, const Rect& b) {
    float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

} // namespace

void HeadlessRenderer::fault(const char* what) {
    ++m_errors;
    log("RENDER: %s", what);
}

void HeadlessRenderer::beginFrame() {
    if (m_inFrame) fault("beginFrame inside a frame");
    // Leftover state is reported but not cleared, so it still applies to the draws that follow.
    if (!m_scissorStack.empty() || !m_stencilStack.empty() || !m_targets.empty())
        fault("a frame begins with scissor, stencil or render-target state still open");
    m_inFrame = true;
    m_records.clear();
}

void HeadlessRenderer::endFrame() {
    if (!m_inFrame) fault("endFrame without beginFrame");
    if (!m_scissorStack.empty() || !m_stencilStack.empty() || !m_targets.empty())
        fault("a frame ends with scissor, stencil or render-target state still open");
    // The records stay readable after the frame ends; the next beginFrame() drops them.
    m_inFrame = false;
    ++m_frames;
}

// Every draw ends here, so the state stacks are read in one place. The top scissor is enough,
// since pushScissor() has already cut it to its parents.
void HeadlessRenderer::record(DrawRecord r, const std::string& program) {
    r.program = program;
    if (!m_scissorStack.empty()) {
        r.scissored = true;
        r.scissor = m_scissorStack.back();
    }
    r.stencilDepth = int(m_stencilStack.size());
    // True while the innermost stencil level is still drawing its mask shape, false once its
    // content has begun.
    r.stencilMask = !m_stencilStack.empty() && m_stencilStack.back();
    r.target = m_targets.empty() ? nullptr : m_targets.back();
    ++m_draws;
    ++m_byKind[r.kind];
    ++m_byProgram[program];
    if (!r.texture.empty()) ++m_byTexture[r.texture];
    // Past the limit a draw is still counted but no longer listed. This must stay last, because
    // the move empties the record that the counters read.
    if (m_records.size() < kMaxRecords) m_records.push_back(std::move(r));
}

void HeadlessRenderer::drawQuad(const QuadCommand& c) {
    DrawRecord r;
    r.kind = DrawKind::Quad;
    r.texture = textureName(c.texture);
    // All four corners are transformed, so a rotated quad gets the upright box around it.
    r.worldBounds = boundsOf({c.transform.apply(c.quad.bl.position), c.transform.apply(c.quad.br.position),
                              c.transform.apply(c.quad.tl.position), c.transform.apply(c.quad.tr.position)});
    r.textureRect = c.textureRect;
    // The bottom-left corner's colour stands for the whole quad, even if the corners differ.
    r.color = c.quad.bl.color;
    r.blend = c.blend;
    record(std::move(r), programName(c.program));
}

// Indices are checked before anything is recorded, so a rejected command appears in no count
// except the errors. With 4 vertices an index of 4 is refused, and so is a list of 4 indices.
void HeadlessRenderer::drawTriangles(const TrianglesCommand& c) {
    for (uint16_t i : c.indices) {
        if (i >= c.vertices.size()) {
            fault("triangle index outside its vertices");
            return;
        }
    }
    if (c.indices.size() % 3 != 0) {
        fault("triangle indices not a multiple of three");
        return;
    }
    DrawRecord r;
    r.kind = DrawKind::Triangles;
    r.texture = textureName(c.texture);
    r.source = c.source ? c.source : "";
    std::vector<Vec2> points;
    points.reserve(c.vertices.size());
    for (const auto& v : c.vertices) points.push_back(c.transform.apply(v.position));
    // Covers all vertices, including those no index refers to.
    r.worldBounds = boundsOf(points);
    if (!c.vertices.empty()) r.color = c.vertices[0].color;
    r.blend = c.blend;
    record(std::move(r), programName(c.program));
}

void HeadlessRenderer::drawRect(const RectCommand& c) {
    DrawRecord r;
    r.kind = DrawKind::Rect;
    r.worldBounds = c.transform.applyRect(c.rect);
    r.color = c.color;
    r.blend = c.blend;
    record(std::move(r), programName(c.program));
}

void HeadlessRenderer::drawText(const TextCommand& c) {
    DrawRecord r;
    r.kind = DrawKind::Text;
    r.text = c.text;
    // The bounds come from the command's box placed at the local origin, not from measuring the
    // text.
    r.worldBounds = c.transform.applyRect(Rect(0, 0, c.box.width, c.box.height));
    r.color = c.color;
    r.blend = c.blend;
    record(std::move(r), programName(c.program));
}

void HeadlessRenderer::pushScissor(const Rect& worldRect) {
    ++m_scissors;
    // A nested scissor is cut to the one around it, so it can narrow the visible area but not
    // widen it.
    m_scissorStack.push_back(m_scissorStack.empty() ? worldRect : intersection(m_scissorStack.back(), worldRect));
}

void HeadlessRenderer::popScissor() {
    if (m_scissorStack.empty()) {
        fault("popScissor without pushScissor");
        return;
    }
    m_scissorStack.pop_back();
}

void HeadlessRenderer::beginStencil(const StencilState&) {
    ++m_stencils;
    // True marks the mask phase; beginStencilContent() turns it to false, once per level, and
    // endStencil() removes the level.
    m_stencilStack.push_back(true);
}

void HeadlessRenderer::beginStencilContent() {
    if (m_stencilStack.empty() || !m_stencilStack.back()) {
        fault("beginStencilContent outside a stencil mask");
        return;
    }
    m_stencilStack.back() = false;
}

void HeadlessRenderer::endStencil() {
    if (m_stencilStack.empty()) {
        fault("endStencil without beginStencil");
        return;
    }
    m_stencilStack.pop_back();
}

void HeadlessRenderer::beginRenderTexture(Texture2D* target) {
    if (!target || !target->isRenderTarget()) {
        fault("beginRenderTexture needs a render-target texture");
        return;
    }
    ++m_renderTexturePasses;
    // Passes nest: draws and clears go to the last target until endRenderTexture() brings back the
    // one before it.
    m_targets.push_back(target);
}

void HeadlessRenderer::clearRenderTexture(const Color4F& color) {
    if (m_targets.empty()) {
        fault("clearRenderTexture outside a render-texture pass");
        return;
    }
    ++m_clears;
    // The one thing done for real: the target takes the clear colour, so its pixels are
    // what a GPU would show before anything is drawn into it.
    auto to8 = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const uint8_t px[4] = {to8(color.r), to8(color.g), to8(color.b), to8(color.a)};
    Texture2D* target = m_targets.back();
    auto& pixels = target->getMutablePixels();
    // The bound of i + 3 admits whole pixels only and makes an empty buffer a no-op.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) std::copy(px, px + 4, pixels.begin() + long(i));
    target->markPixelsChanged();
}

void HeadlessRenderer::endRenderTexture() {
    if (m_targets.empty()) {
        fault("endRenderTexture without beginRenderTexture");
        return;
    }
    m_targets.pop_back();
}

// Returns copies, which outlast the next beginFrame(). The result can be shorter than
// getDrawCount() reports, as it holds a single frame and at most kMaxRecords.
std::vector<HeadlessRenderer::DrawRecord> HeadlessRenderer::recordsOfKind(DrawKind kind) const {
    std::vector<DrawRecord> out;
    for (const auto& r : m_records)
        if (r.kind == kind) out.push_back(r);
    return out;
}

int HeadlessRenderer::getDrawCount(DrawKind kind) const {
    auto it = m_byKind.find(kind);
    return it == m_byKind.end() ? 0 : it->second;
}

int HeadlessRenderer::getDrawCountForProgram(const std::string& key) const {
    auto it = m_byProgram.find(key);
    return it == m_byProgram.end() ? 0 : it->second;
}

// Expects the names textureName() makes, so "<target>" and "<memory>" work as keys too.
int HeadlessRenderer::getDrawCountForTexture(const std::string& path) const {
    auto it = m_byTexture.find(path);
    return it == m_byTexture.end() ? 0 : it->second;
}

void HeadlessRenderer::reset() {
    m_records.clear();
    m_byKind.clear();
    m_byProgram.clear();
    m_byTexture.clear();
    // Clearing the open stacks as well lets a new run start without faults left over from an
    // unfinished frame.
    m_scissorStack.clear();
    m_stencilStack.clear();
    m_targets.clear();
    m_frames = m_draws = m_scissors = m_stencils = m_renderTexturePasses = m_clears = m_errors = 0;
    m_inFrame = false;
}

} // namespace eng
