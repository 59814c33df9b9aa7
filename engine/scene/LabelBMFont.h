// Text in a bitmap font (AngelCode BMFont text format). The content size comes from the
// font: each line is as wide as the advances (and kerning) of its glyphs, and as high as the
// font's line height. Characters the font lacks are left out (and logged once per font).
// Lines break at "\n"; with a width set, also between words that would run past it.
// The anchor starts at the centre.
#pragma once

#include "base/RefPtr.h"
#include "render/BlendFunc.h"
#include "render/Renderer.h"
#include "render/TextAlignment.h"
#include "scene/BMFontConfiguration.h"
#include "scene/Node.h"

#include <string>
#include <vector>

namespace eng {

class LabelBMFont : public Node {
public:
    // nullptr (logged) when the font file is missing or damaged.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width = 0,
                               TextHAlignment alignment = TextHAlignment::LEFT);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    bool setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return m_fntFile; }
    void setWidth(float width);
    void setAlignment(TextHAlignment alignment);
    TextHAlignment getAlignment() const { return m_alignment; }
    BMFontConfiguration* getConfiguration() const { return m_config.get(); }

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    struct PlacedGlyph {
        uint32_t id;
        Rect rect; // in the node's space
        int page;
    };
    // The glyphs as laid out by the last change of text, font, width or alignment.
    const std::vector<PlacedGlyph>& getPlacedGlyphs() const { return m_glyphs; }

    void draw(Renderer& renderer, const AffineTransform& worldTransform) override;

private:
    LabelBMFont();
    void layout();

    std::string m_text;
    std::string m_fntFile;
    RefPtr<BMFontConfiguration> m_config;
    float m_width = 0;
    TextHAlignment m_alignment = TextHAlignment::LEFT;
    BlendFunc m_blend;
    std::vector<PlacedGlyph> m_glyphs;
};

} // namespace eng
