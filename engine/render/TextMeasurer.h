// Measures text in a system font, for the content size of system-font labels. A backend
// that can render fonts installs a measurer that knows the real glyphs; without one the
// estimate below is used: every character is 0.6 font sizes wide (wide East Asian
// characters a whole font size), a line is 1.2 font sizes high, and text wraps between
// words at the width asked for.
#pragma once

#include "base/Types.h"

#include <memory>
#include <string>

namespace eng {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The size of the text's box. `dimensions` may give a wrap width (0 = none) and a fixed
    // height (0 = as tall as the text).
    virtual Size measure(const std::string& text, const std::string& fontName, float fontSize,
                         const Size& dimensions) = 0;

    static TextMeasurer& getInstance();
    // Installs a measurer; nullptr puts the estimate back.
    static void setInstance(std::unique_ptr<TextMeasurer> measurer);
};

class EstimatingTextMeasurer : public TextMeasurer {
public:
    Size measure(const std::string& text, const std::string& fontName, float fontSize,
                 const Size& dimensions) override;
};

} // namespace eng
