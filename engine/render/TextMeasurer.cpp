/*
 * Keeps the installed text measurer and supplies an estimate when there is none. The estimate
 * walks the code points once, adding up line widths and moving the current word to a new line when
 * it would cross the wrap width. Nothing is rendered, so it needs no font or graphics context.
 */
#include "render/TextMeasurer.h"

#include "base/Utf8.h"

#include <algorithm>
#include <vector>

namespace eng {

namespace {

std::unique_ptr<TextMeasurer>& installed() {
    static std::unique_ptr<TextMeasurer> m_instance;
    return m_instance;
}

float advanceOf(uint32_t cp, float fontSize) {
    bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
                (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0x20000 && cp <= 0x3FFFD);
    return fontSize * (wide ? 1.0f : 0.6f);
}

} // namespace

TextMeasurer& TextMeasurer::getInstance() {
    static EstimatingTextMeasurer estimate;
    return installed() ? *installed() : estimate;
}

// The former measurer is destroyed here, so a reference obtained earlier from getInstance must not
// be kept across this call.
void TextMeasurer::setInstance(std::unique_ptr<TextMeasurer> measurer) { installed() = std::move(measurer); }

Size EstimatingTextMeasurer::measure(const std::string& text, const std::string&, float fontSize,
                                     const Size& dimensions) {
    std::vector<float> lines(1, 0.0f);
    float wrap = dimensions.width;
    float wordStartWidth = -1; // line width where the current word began, -1 at a line start
    float wordWidth = 0;
    for (uint32_t cp : utf8CodePoints(text)) {
        if (cp == '\n') {
            lines.push_back(0);
            wordStartWidth = -1;
            wordWidth = 0;
            continue;
        }
        float a = advanceOf(cp, fontSize);
        if (cp == ' ') {
            lines.back() += a;
            wordStartWidth = lines.back();
            wordWidth = 0;
            continue;
        }
        if (wrap > 0 && lines.back() + a > wrap && lines.back() > 0) {
            // With font size 10 and wrap 40, "abc def" reaches 36 before the "f", which would make
            // 42. The word began at 24, so the first line shrinks to 18 and "de" opens the next
            // with 12.
            if (wordStartWidth > 0) {
                // Carry the current word over to a new line, dropping the space before it.
                lines.back() = wordStartWidth - advanceOf(' ', fontSize);
                lines.push_back(wordWidth);
            } else {
                lines.push_back(0); // one word longer than the width breaks anywhere
            }
            wordStartWidth = -1;
        }
        lines.back() += a;
        wordWidth += a;
    }
    float widest = *std::max_element(lines.begin(), lines.end());
    // A wrapped box reports the full wrap width, even when its lines are shorter.
    float width = wrap > 0 ? wrap : widest;
    float height = dimensions.height > 0 ? dimensions.height : float(lines.size()) * fontSize * 1.2f;
    if (text.empty() && dimensions.height <= 0) height = 0;
    return Size(width, height);
}

} // namespace eng
