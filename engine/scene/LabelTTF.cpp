/*
 * Keeps the text and its font settings, and passes them to the renderer as a text command. Changes
 * that can alter the box size go through measure, which stores the result as the content size;
 * alignment and blend changes do not, since they only take effect in draw.
 */
#include "scene/LabelTTF.h"

#include "platform/GLProgram.h"
#include "platform/ShaderCache.h"
#include "render/TextMeasurer.h"

namespace eng {

LabelTTF::LabelTTF() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setShaderProgram(ShaderCache::getInstance()->programForKey(GLProgram::SHADER_POSITION_TEXTURE_COLOR));
}

LabelTTF* LabelTTF::create() { return create("", "Arial", 12); }

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new LabelTTF();
    label->m_text = text;
    label->m_fontName = fontName;
    // A size of zero or less falls back to 12 here, while setFontSize ignores such a value and
    // keeps the current size.
    label->m_fontSize = fontSize > 0 ? fontSize : 12;
    label->m_dimensions = dimensions;
    label->m_hAlignment = hAlignment;
    label->m_vAlignment = vAlignment;
    label->measure();
    label->autorelease();
    return label;
}

void LabelTTF::measure() {
    // The dimensions are passed along, so the measurer decides how a fixed box and the text
    // combine into the content size.
    setContentSize(TextMeasurer::getInstance().measure(m_text, m_fontName, m_fontSize, m_dimensions));
}

void LabelTTF::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    measure();
}

void LabelTTF::setFontName(const std::string& fontName) {
    m_fontName = fontName;
    measure();
}

void LabelTTF::setFontSize(float fontSize) {
    if (fontSize <= 0) return;
    m_fontSize = fontSize;
    measure();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    m_dimensions = dimensions;
    measure();
}

void LabelTTF::draw(Renderer& renderer, const AffineTransform& worldTransform) {
    if (m_text.empty()) return;
    TextCommand command;
    command.text = m_text;
    command.fontName = m_fontName;
    command.fontSize = m_fontSize;
    // box is the measured size, whereas dimensions is what the caller asked for and may be zero.
    command.box = getContentSize();
    command.dimensions = m_dimensions;
    command.hAlignment = m_hAlignment;
    command.vAlignment = m_vAlignment;
    const Color3B& c = getDisplayedColor();
    command.color = Color4B(c.r, c.g, c.b, getDisplayedOpacity());
    command.transform = worldTransform;
    command.blend = m_blend;
    command.program = getShaderProgram();
    renderer.drawText(command);
}

} // namespace eng
