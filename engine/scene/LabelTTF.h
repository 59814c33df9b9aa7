// Text in a system font. The backend lays the glyphs out when it draws; the content size
// comes from the installed text measurer (an estimate from the font size when none is).
// With dimensions given, the box has that width (and height, when not 0) and the text
// wraps and aligns inside it. The anchor starts at the centre.
#pragma once

#include "render/BlendFunc.h"
#include "render/Renderer.h"
#include "render/TextAlignment.h"
#include "scene/Node.h"

#include <string>

namespace eng {

class LabelTTF : public Node {
public:
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size(), TextHAlignment hAlignment = TextHAlignment::CENTER,
                            TextVAlignment vAlignment = TextVAlignment::TOP);
    static LabelTTF* create();

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return m_fontName; }
    void setFontSize(float fontSize);
    float getFontSize() const { return m_fontSize; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextHAlignment alignment) { m_hAlignment = alignment; }
    TextHAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment) { m_vAlignment = alignment; }
    TextVAlignment getVerticalAlignment() const { return m_vAlignment; }

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& worldTransform) override;

private:
    LabelTTF();
    void measure();

    std::string m_text;
    std::string m_fontName = "Arial";
    float m_fontSize = 12;
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::CENTER;
    TextVAlignment m_vAlignment = TextVAlignment::TOP;
    BlendFunc m_blend;
};

} // namespace eng
