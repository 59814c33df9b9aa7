// A bitmap font in the AngelCode BMFont text format (".fnt"): lines of the form
// `tag key=value key="quoted value" ...` with the tags info, common, page, chars, char,
// kernings and kerning. Page pictures are found beside the .fnt file. Parsed fonts are
// shared by every label that uses them.
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Types.h"
#include "platform/Texture2D.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eng {

struct BMFontGlyph {
    uint32_t id = 0;
    Rect rect; // in its page, pixels from the top left
    float xOffset = 0;
    float yOffset = 0; // from the top of the line to the top of the glyph
    float xAdvance = 0;
    int page = 0;
};

class BMFontConfiguration : public Ref {
public:
    // The parsed font of an asset, cached by full path. nullptr and one log line naming the
    // file when it is missing or damaged, or a page picture cannot be read.
    static BMFontConfiguration* cached(const std::string& fntFile);
    static void purgeCache();
    // Parses font text; `name` is used in log lines and `folder` to find the pages.
    static BMFontConfiguration* createWithString(const std::string& text, const std::string& name,
                                                 const std::string& folder);

    const std::string& getFace() const { return m_face; }
    float getFontSize() const { return m_fontSize; }
    float getLineHeight() const { return m_lineHeight; }
    float getBase() const { return m_base; }
    const BMFontGlyph* glyph(uint32_t id) const;
    float kerning(uint32_t first, uint32_t second) const;
    size_t getGlyphCount() const { return m_glyphs.size(); }
    Texture2D* getPage(int id) const;
    int getPageCount() const { return int(m_pages.size()); }

private:
    BMFontConfiguration() = default;
    bool parse(const std::string& text, const std::string& name, const std::string& folder);

    std::string m_face;
    float m_fontSize = 0;
    float m_lineHeight = 0;
    float m_base = 0;
    std::map<uint32_t, BMFontGlyph> m_glyphs;
    // The glyphs of the first code points by id, straight into m_glyphs (nullptr: none);
    // labels ask for a glyph per character every time their text changes.
    static constexpr uint32_t DIRECT_GLYPHS = 128;
    const BMFontGlyph* m_directGlyphs[DIRECT_GLYPHS] = {};
    std::map<uint64_t, float> m_kernings;
    std::vector<RefPtr<Texture2D>> m_pages;
};

} // namespace eng
