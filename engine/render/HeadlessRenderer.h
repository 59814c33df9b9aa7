// The renderer of tests, tools and the automatic player: it draws nothing but keeps an
// account of what would have been drawn, by which program, from which texture, inside which
// scissor, stencil pass and render target. It also checks that state calls are balanced.
//
// Records are kept for the current frame (beginFrame clears them) and capped, so a run that
// never begins a frame cannot grow without bound; the counters run until reset().
#pragma once

#include "render/Renderer.h"

#include <map>
#include <string>
#include <vector>

namespace eng {

class HeadlessRenderer : public Renderer {
public:
    enum class DrawKind { Quad, Triangles, Rect, Text };

    struct DrawRecord {
        DrawKind kind = DrawKind::Quad;
        std::string texture;   // the texture's file path, "<memory>" or "<target>", "" when untextured
        std::string program;   // the program's cache key, "" when none was given
        std::string source;    // for triangles: what produced them
        std::string text;      // for text
        Rect worldBounds;      // bounding box of the geometry in world space
        Rect textureRect;      // for quads
        Color4B color;         // of the first vertex, or the rectangle's and text's colour
        BlendFunc blend;
        bool scissored = false;
        Rect scissor;          // the effective scissor rectangle when scissored
        int stencilDepth = 0;  // nested stencil passes around the draw
        bool stencilMask = false; // drawn into a stencil mask rather than visibly
        const Texture2D* target = nullptr; // render target, nullptr for the screen
    };

    static constexpr size_t kMaxRecords = 100000;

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

    // Draws since the last beginFrame (or reset).
    const std::vector<DrawRecord>& getRecords() const { return m_records; }
    std::vector<DrawRecord> recordsOfKind(DrawKind kind) const;

    // Totals since reset().
    int getFrameCount() const { return m_frames; }
    int getDrawCount() const { return m_draws; }
    int getDrawCount(DrawKind kind) const;
    int getDrawCountForProgram(const std::string& key) const;
    int getDrawCountForTexture(const std::string& path) const;
    int getScissorCount() const { return m_scissors; }
    int getStencilCount() const { return m_stencils; }
    int getRenderTexturePassCount() const { return m_renderTexturePasses; }
    int getClearCount() const { return m_clears; }
    // Unbalanced or misplaced state calls (each also logged).
    int getErrorCount() const { return m_errors; }

    int getScissorDepth() const { return int(m_scissorStack.size()); }
    int getStencilDepth() const { return int(m_stencilStack.size()); }
    bool isInRenderTexture() const { return !m_targets.empty(); }

    void reset();

private:
    void record(DrawRecord r, const std::string& program);
    void fault(const char* what);

    std::vector<DrawRecord> m_records;
    std::map<DrawKind, int> m_byKind;
    std::map<std::string, int> m_byProgram;
    std::map<std::string, int> m_byTexture;
    std::vector<Rect> m_scissorStack;
    std::vector<bool> m_stencilStack; // true while the pass draws its mask
    std::vector<Texture2D*> m_targets;
    int m_frames = 0;
    int m_draws = 0;
    int m_scissors = 0;
    int m_stencils = 0;
    int m_renderTexturePasses = 0;
    int m_clears = 0;
    int m_errors = 0;
    bool m_inFrame = false;
};

} // namespace eng
