/*
 * Turns text into placed glyph rectangles and draws them as textured quads. The setters for text,
 * font, width and alignment run layout at once, which rebuilds the glyph list and the content
 * size; draw then only reads that list, so it does no measuring. Both look glyphs up in m_config,
 * which is why changing the font must always be followed by a new layout.
 */
#include "scene/LabelBMFont.h"

#include "base/Log.h"
#include "platform/GLProgram.h"
#include "platform/ShaderCache.h"
#include "scene/TextureRegion.h"
#include "base/Utf8.h"

#include <algorithm>
#include <set>

namespace eng {

namespace {

// Code points already reported missing, per font, so a label updated every frame logs once.
std::set<std::pair<const BMFontConfiguration*, uint32_t>>& reportedMissing() {
    static std::set<std::pair<const BMFontConfiguration*, uint32_t>> m_instance;
    return m_instance;
}

} // namespace

LabelBMFont::LabelBMFont() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setShaderProgram(ShaderCache::getInstance()->programForKey(GLProgram::SHADER_POSITION_TEXTURE_COLOR));
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment) {
    BMFontConfiguration* config = BMFontConfiguration::cached(fntFile);
    // Checked before the label is allocated, because layout dereferences m_config without a test.
    if (!config) return nullptr;
    auto* label = new LabelBMFont();
    label->m_fntFile = fntFile;
    label->m_config = config;
    label->m_text = text;
    label->m_width = width;
    label->m_alignment = alignment;
    label->layout();
    label->autorelease();
    return label;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    layout();
}

bool LabelBMFont::setFntFile(const std::string& fntFile) {
    // Looked up before any field changes, so a failed load leaves the old font and layout in
    // place.
    BMFontConfiguration* config = BMFontConfiguration::cached(fntFile);
    if (!config) return false;
    m_fntFile = fntFile;
    m_config = config;
    layout();
    return true;
}

void LabelBMFont::setWidth(float width) {
    m_width = width;
    layout();
}

void LabelBMFont::setAlignment(TextHAlignment alignment) {
    m_alignment = alignment;
    layout();
}

// Works in two passes. The first gives each glyph a pen position on its line and breaks lines; the
// second, once the widest line is known, aligns the lines and turns pens into rectangles. Glyphs
// without a font entry never reach the lines, so later lookups by id need no null check.
void LabelBMFont::layout() {
    m_glyphs.clear();
    const BMFontConfiguration& font = *m_config;
    struct Pending {
        uint32_t id;
        float pen; // pen position of the glyph on its line
    };
    struct LineOut {
        std::vector<Pending> glyphs;
        float width = 0;
    };
    std::vector<LineOut> lines(1);
    std::vector<uint32_t> cps = utf8CodePoints(m_text);
    lines.front().glyphs.reserve(cps.size());
    uint32_t previous = 0;
    size_t lineStartWord = 0; // index in the current line's glyphs where the current word starts
    for (uint32_t cp : cps) {
        if (cp == '\n') {
            lines.emplace_back();
            previous = 0;
            lineStartWord = 0;
            continue;
        }
        const BMFontGlyph* g = font.glyph(cp);
        if (!g) {
            if (reportedMissing().insert({&font, cp}).second)
                log("BMFONT: \"%s\" has no glyph for U+%04X; it is left out", m_fntFile.c_str(), unsigned(cp));
            // previous is left alone, so the next glyph is kerned against the last one that was
            // placed.
            continue;
        }
        LineOut* line = &lines.back();
        float pen = line->width + (previous ? font.kerning(previous, cp) : 0);
        // The space itself is pushed further down, so the next word starts one past it.
        if (cp == ' ') lineStartWord = line->glyphs.size() + 1;
        // Word wrap: move the current word to a new line when it runs past the width.
        if (m_width > 0 && cp != ' ' && pen + g->xAdvance > m_width && lineStartWord > 0 &&
            lineStartWord <= line->glyphs.size()) {
            // Example with advances of 10, no kerning and width 45: in "ab cd" the d would end at
            // 50. The word starts at c, pen 30, so c moves to pen 0 on the new line, the new
            // line's width becomes 40 - 30 = 10, and d lands at 10. When the word's first glyph is
            // the one that overflows, shift equals pen and the new line starts empty.
            LineOut next;
            float shift = lineStartWord < line->glyphs.size() ? line->glyphs[lineStartWord].pen : pen;
            for (size_t k = lineStartWord; k < line->glyphs.size(); ++k)
                next.glyphs.push_back({line->glyphs[k].id, line->glyphs[k].pen - shift});
            next.width = pen - shift;
            line->glyphs.resize(lineStartWord);
            // The line ends before the spaces that separated the word.
            float end = 0;
            // Measured again from the glyphs left behind. In the example above the line goes back
            // to 20, the end of b, so centred and right-aligned text ignores the trailing space.
            for (const auto& p : line->glyphs) {
                if (p.id == ' ') continue;
                end = std::max(end, p.pen + font.glyph(p.id)->xAdvance);
            }
            line->width = end;
            lines.push_back(next);
            // push_back may have moved the lines in memory, so the pointer is taken again.
            line = &lines.back();
            // Zero means there is no break point on this line yet, so a single word wider than the
            // limit is not split and runs past it.
            lineStartWord = 0;
            pen = line->width;
        }
        line->glyphs.push_back({cp, pen});
        line->width = pen + g->xAdvance;
        previous = cp;
    }
    float widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    // An overlong word widens the box beyond m_width, which keeps the shifts below from going
    // negative.
    float boxWidth = m_width > 0 ? std::max(m_width, widest) : widest;
    float lineHeight = font.getLineHeight();
    float height = lineHeight * float(lines.size());
    setContentSize(Size(boxWidth, m_text.empty() ? 0 : height));
    for (size_t li = 0; li < lines.size(); ++li) {
        const LineOut& l = lines[li];
        float shift = m_alignment == TextHAlignment::CENTER  ? (boxWidth - l.width) / 2
                      : m_alignment == TextHAlignment::RIGHT ? boxWidth - l.width
                                                             : 0;
        // y points up, so the first line has the highest top. With two lines of height 20 the tops
        // are 40 and 20; a glyph 12 high with yOffset 3 on the first line has its bottom at 40 - 3
        // - 12 = 25.
        float lineTop = height - float(li) * lineHeight;
        for (const auto& p : l.glyphs) {
            const BMFontGlyph* g = font.glyph(p.id);
            // Glyphs without an image, such as a typical space, have already moved the pen and
            // need no quad.
            if (g->rect.size.width <= 0 || g->rect.size.height <= 0) continue;
            float x = shift + p.pen + g->xOffset;
            float top = lineTop - g->yOffset;
            m_glyphs.push_back({p.id, Rect(x, top - g->rect.size.height, g->rect.size.width, g->rect.size.height), g->page});
        }
    }
}

void LabelBMFont::draw(Renderer& renderer, const AffineTransform& worldTransform) {
    if (m_glyphs.empty()) return;
    const Color3B& c = getDisplayedColor();
    Color4B color(c.r, c.g, c.b, getDisplayedOpacity());
    // A command carries one texture, so each font page gets its own; pages with no glyph in this
    // text send nothing.
    for (int page = 0; page < m_config->getPageCount(); ++page) {
        TrianglesCommand command;
        command.texture = m_config->getPage(page);
        command.transform = worldTransform;
        command.blend = m_blend;
        command.program = getShaderProgram();
        command.source = "label";
        for (const auto& p : m_glyphs) {
            if (p.page != page) continue;
            const BMFontGlyph* g = m_config->glyph(p.id);
            TextureRegion region{command.texture, g->rect, false};
            float w = g->rect.size.width, h = g->rect.size.height;
            auto base = uint16_t(command.vertices.size());
            // Four vertices are added per glyph, so the last base let through is 65000 and the
            // highest index 65003, which fits 16 bits. Further glyphs of this page are not drawn.
            if (base > 65000) break; // index range of one command
            command.vertices.push_back({Vec2(p.rect.getMinX(), p.rect.getMinY()), color, region.texCoord(0, h)});
            command.vertices.push_back({Vec2(p.rect.getMaxX(), p.rect.getMinY()), color, region.texCoord(w, h)});
            command.vertices.push_back({Vec2(p.rect.getMinX(), p.rect.getMaxY()), color, region.texCoord(0, 0)});
            command.vertices.push_back({Vec2(p.rect.getMaxX(), p.rect.getMaxY()), color, region.texCoord(w, 0)});
            // The vertices run bottom left, bottom right, top left, top right; the two triangles
            // share the edge between 1 and 2.
            for (uint16_t k : {0, 1, 2, 2, 1, 3}) command.indices.push_back(uint16_t(base + k));
        }
        if (!command.vertices.empty()) renderer.drawTriangles(command);
    }
}

} // namespace eng
