/*
 * Builds labels from a bitmap font and from a system font, then compares their size, placed glyphs
 * and log lines with values worked out by hand from the font's metrics. The drawing tests go
 * further: they add the label to a running scene, step one frame and read what the renderer
 * recorded, so the frame has to come before the records are fetched. Where log lines matter, the
 * capture is created before the call that should log. The text measurer is shared by the whole
 * process, so the test that replaces it also takes it away again.
 */
#include "VisualFixture.h"
#include "render/TextMeasurer.h"
#include "scene/LabelBMFont.h"
#include "scene/LabelTTF.h"
#include "support/LogCapture.h"

using eng::HeadlessRenderer;
using eng::LabelBMFont;
using eng::LabelTTF;
using eng::Rect;
using eng::Size;
using eng::TextHAlignment;

namespace {

class LabelTest : public testsupport::VisualFixture {};

} // namespace

// The fixture font: line height 8; "A" advances 5, "B" 6, "V" 5, space 3; kerning A,V = -1.
TEST_F(LabelTest, BitmapFontWidthComesFromAdvancesAndKerning) {
    struct Case {
        const char* text;
        Size size;
    };
    // Width is that of the widest line and height is 8 per line. "A B" is 5 + 3 + 6 = 14. In
    // "B\n\nAA" the empty middle line still counts, giving 3 * 8 = 24, and the width is 5 + 5 =
    // 10. Empty text has no line at all.
    const Case cases[] = {
        {"A", Size(5, 8)},
        {"AB", Size(11, 8)},
        {"AV", Size(9, 8)},   // kerned
        {"VA", Size(10, 8)},  // kerning is ordered
        {"A B", Size(14, 8)},
        {"AB\nB", Size(11, 16)},
        {"B\n\nAA", Size(10, 24)},
        {"", Size(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LabelBMFont* label = LabelBMFont::create(c.text, "font.fnt");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), c.size);
        EXPECT_EQ(label->getString(), c.text);
    }
}

TEST_F(LabelTest, MissingGlyphsAreSkippedAndLoggedOncePerFont) {
    testsupport::LogCapture log;
    LabelBMFont* label = LabelBMFont::create("AxB", "font.fnt");
    ASSERT_NE(label, nullptr);
    // The missing x moves the pen by nothing, so the width stays 5 + 6 = 11 as for "AB".
    EXPECT_EQ(label->getContentSize(), Size(11, 8));
    EXPECT_EQ(label->getPlacedGlyphs().size(), 2u);
    // The bytes C3 A9 are one code point, U+00E9. A line whose glyphs are all missing keeps its
    // height of 8, unlike empty text.
    label->setString("xx\xC3\xA9");
    EXPECT_EQ(label->getContentSize(), Size(0, 8));
    // By now x has been met three times, once in the first text and twice in the second, yet it is
    // logged once.
    EXPECT_EQ(log.count("U+0078"), 1);
    EXPECT_EQ(log.count("U+00E9"), 1) << "UTF-8 text is read by code point";
}

TEST_F(LabelTest, GlyphsArePlacedFromTheirOffsetsAndAlignedPerLine) {
    LabelBMFont* label = LabelBMFont::create("AB\nA", "font.fnt", 0, TextHAlignment::RIGHT);
    ASSERT_NE(label, nullptr);
    const auto& g = label->getPlacedGlyphs();
    ASSERT_EQ(g.size(), 3u);
    // Line 0 tops at y 16; a glyph's top is yoffset 1 below the line top.
    EXPECT_EQ(g[0].rect, Rect(0, 9, 4, 6));
    EXPECT_EQ(g[1].rect, Rect(6, 9, 4, 6)) << "B: pen 5 plus its xoffset 1";
    // The line top is 8, so y is 8 - 1 - 6 = 1. The line is 5 wide, so right alignment shifts it
    // by 11 - 5 = 6.
    EXPECT_EQ(g[2].rect, Rect(6, 1, 4, 6)) << "second line, right-aligned to width 11";
    label->setAlignment(TextHAlignment::CENTER);
    // Centring shifts the second line by (11 - 5) / 2 = 3. The list is fetched again rather than
    // read through g, which was taken before the new layout.
    EXPECT_EQ(label->getPlacedGlyphs()[2].rect.origin.x, 3);
}

TEST_F(LabelTest, WidthWrapsBetweenWords) {
    // The limit equals 11 + 3 + 11 exactly, which shows that a line as wide as the limit still
    // fits.
    LabelBMFont* label = LabelBMFont::create("AB AB AB", "font.fnt", 25);
    ASSERT_NE(label, nullptr);
    // "AB AB" is 25 wide; the third word goes to a second line.
    EXPECT_EQ(label->getContentSize(), Size(25, 16));
    EXPECT_EQ(label->getPlacedGlyphs().back().rect.origin.y, 1);
}

TEST_F(LabelTest, BitmapLabelDrawsOneBatchPerPageInItsColour) {
    eng::Scene* scene = runScene();
    LabelBMFont* label = LabelBMFont::create("AB", "font.fnt");
    ASSERT_NE(label, nullptr);
    label->setColor(eng::Color3B(255, 0, 0));
    label->setPosition(100, 100);
    scene->addChild(label);
    frames(1);
    auto tris = m_renderer.recordsOfKind(HeadlessRenderer::DrawKind::Triangles);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(tris[0].source, "label");
    EXPECT_EQ(tris[0].texture, fixture("font_16x16.png"));
    EXPECT_EQ(tris[0].color, eng::Color4B(255, 0, 0, 255));
    // Content 11x8 anchored at its centre: glyphs span x 94.5..104.5 and y 97..103.
    EXPECT_EQ(tris[0].worldBounds, Rect(94.5f, 97, 10, 6));
}

TEST_F(LabelTest, BadFontFilesGiveNoLabelAndALogLine) {
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"no_such_font.fnt", "cannot open"},
        {"font_no_page.fnt", "no page"},
        {"font_char_outside.fnt", "outside its page"},
        {"font_missing_page.fnt", "page picture cannot be read"},
        {"font_bad_number.fnt", "line 2: bad lineHeight"},
        {"font_open_quote.fnt", "line 3: malformed"},
        {"not_an_image.png", "line 1: malformed"},
        {"font_no_common.fnt", "no common line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A capture per case keeps a message from an earlier file from satisfying this one's
        // check.
        testsupport::LogCapture log;
        EXPECT_EQ(LabelBMFont::create("AB", c.file), nullptr);
        EXPECT_TRUE(log.contains(c.says)) << (log.lines().empty() ? "" : log.lines().back());
        EXPECT_TRUE(log.contains(std::string("BMFONT: ")));
    }
    LabelBMFont* label = LabelBMFont::create("AB", "font.fnt");
    ASSERT_NE(label, nullptr);
    testsupport::LogCapture log;
    EXPECT_FALSE(label->setFntFile("font_no_page.fnt"));
    EXPECT_EQ(label->getFntFile(), "font.fnt") << "a failed switch keeps the font";
    EXPECT_EQ(label->getContentSize(), Size(11, 8));
}

TEST_F(LabelTest, SystemFontLabelEstimatesItsSizeAndKeepsItsBox) {
    struct Case {
        const char* text;
        float fontSize;
        Size dimensions;
        Size size;
    };
    // A narrow character counts as 0.6 of the font size and a line as 1.2, so "abcd" at 10 is 4 *
    // 6 = 24 by 12. "abcdefgh" would be 48 wide; five characters fill 30 and the rest take a
    // second line. A given width is reported as it stands, even when the lines are narrower.
    const Case cases[] = {
        {"abcd", 10, Size(), Size(24, 12)},
        {"ab\nabc", 10, Size(), Size(18, 24)},
        {"abcd abcd", 10, Size(40, 0), Size(40, 24)}, // wraps between the words
        {"abcdefgh", 10, Size(30, 0), Size(30, 24)},   // one long word breaks anywhere
        {"ab", 10, Size(100, 50), Size(100, 50)},      // a fixed box
        {"\xE6\xB5\xB7", 20, Size(), Size(20, 24)},    // a wide character
        {"", 10, Size(), Size(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LabelTTF* label = LabelTTF::create(c.text, "DejaVu Sans", c.fontSize, c.dimensions, TextHAlignment::LEFT);
        ASSERT_NE(label, nullptr);
        EXPECT_NEAR(label->getContentSize().width, c.size.width, 1e-4f);
        EXPECT_NEAR(label->getContentSize().height, c.size.height, 1e-4f);
    }
}

TEST_F(LabelTest, SystemFontLabelUsesAnInstalledMeasurerAndDrawsItsText) {
    struct FixedMeasurer : eng::TextMeasurer {
        Size measure(const std::string& text, const std::string&, float fontSize, const Size&) override {
            return Size(float(text.size()) * 2, fontSize);
        }
    };
    eng::TextMeasurer::setInstance(std::make_unique<FixedMeasurer>());
    LabelTTF* label = LabelTTF::create("hello", "Arial", 30, Size(), TextHAlignment::RIGHT, eng::TextVAlignment::CENTER);
    // Removed before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // leave this measurer in place for later tests.
    eng::TextMeasurer::setInstance(nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(10, 30));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::RIGHT);
    eng::Scene* scene = runScene();
    label->setAnchorPoint(eng::Vec2(0, 0));
    scene->addChild(label);
    // Changing the text measures it again, now by the estimate: 0.6 * 30 = 18 per character.
    label->setString("bye");
    EXPECT_NEAR(label->getContentSize().width, 3 * 18.0f, 1e-4f) << "the estimate is back";
    frames(1);
    auto texts = m_renderer.recordsOfKind(HeadlessRenderer::DrawKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "bye");
    EXPECT_EQ(texts[0].worldBounds.size, label->getContentSize());
}
