/*
 * Turns strings into white textures for drawing and into sizes for laying out labels. Both jobs
 * open a font through font() and break the text with layout(); measuring does so at density 1,
 * while get() uses the caller's density and divides the finished picture's size by it to return to
 * points. Open fonts and resolved file names sit in one process-wide store, whereas pictures
 * belong to each GLTextCache. SDL_ttf starts with the first font request and stops in
 * removeMeasurer(), which invalidates the font pointers handed out before.
 */
#include "render/sdl/GLTextCache.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "render/TextMeasurer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// A picture not asked for in this many requests is dropped (a label whose text changed).
constexpr uint64_t kKeepRequests = 4096;

struct FontStore {
    // Keyed by file and pixel size. A failed open is stored as null, so it is logged once and not
    // tried again until close().
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    std::map<std::string, std::string> files; // font name -> file
    bool initialised = false;

    bool init() {
        if (!initialised) {
            if (TTF_Init() != 0) {
                log("TEXT: SDL_ttf does not start: %s", TTF_GetError());
                return false;
            }
            initialised = true;
        }
        return true;
    }
    // Fonts have to be closed before TTF_Quit(); clearing the flag lets a later init() start
    // SDL_ttf again.
    void close() {
        for (auto& f : fonts)
            if (f.second)
                TTF_CloseFont(f.second);
        fonts.clear();
        files.clear();
        if (initialised)
            TTF_Quit();
        initialised = false;
    }
};

FontStore& store() {
    static FontStore s;
    return s;
}

// Resolves a name once and remembers the answer, the default included, so a file that turns up
// later goes unnoticed until close(). The suffix test is case-sensitive.
std::string fontFile(const std::string& name) {
    auto& files = store().files;
    auto it = files.find(name);
    if (it != files.end())
        return it->second;
    std::string file = kDefaultFont;
    if (name.size() > 4 &&
        (name.compare(name.size() - 4, 4, ".ttf") == 0 || name.compare(name.size() - 4, 4, ".otf") == 0)) {
        const std::string found = FileUtils::getInstance().fullPathForFilename(name);
        if (!found.empty() && FileUtils::getInstance().isFileExist(found))
            file = found;
    }
    files.emplace(name, file);
    return file;
}

float lineWidth(TTF_Font* font, const std::string& line) {
    int w = 0, h = 0;
    if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0)
        return 0;
    return float(w);
}

class TTFTextMeasurer : public TextMeasurer {
  public:
    // A dimension above 0 is returned as given; otherwise the width is the widest line rounded up
    // and the height is line skip times line count, so three lines at a skip of 20 give 60. Empty
    // text still counts as one line. Without a usable font the estimate stands in.
    Size measure(const std::string& text, const std::string& fontName, float fontSize,
                 const Size& dimensions) override {
        TTF_Font* f = GLTextCache::font(fontName, std::max(1, int(std::lround(fontSize))));
        if (!f)
            return m_estimate.measure(text, fontName, fontSize, dimensions);
        const std::vector<std::string> lines = GLTextCache::layout(f, text, dimensions.width, 1);
        float w = 0;
        for (const auto& l : lines)
            w = std::max(w, lineWidth(f, l));
        const float h = float(TTF_FontLineSkip(f)) * float(lines.size());
        return Size(dimensions.width > 0 ? dimensions.width : std::ceil(w),
                    dimensions.height > 0 ? dimensions.height : h);
    }

  private:
    EstimatingTextMeasurer m_estimate;
};

} // namespace

TTF_Font* GLTextCache::font(const std::string& fontName, int pixelSize) {
    FontStore& s = store();
    if (!s.init())
        return nullptr;
    const std::string file = fontFile(fontName);
    auto key = std::make_pair(file, pixelSize);
    auto it = s.fonts.find(key);
    if (it != s.fonts.end())
        return it->second;
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
    if (!f)
        log("TEXT: cannot open the font \"%s\": %s", file.c_str(), TTF_GetError());
    s.fonts.emplace(key, f);
    return f;
}

std::vector<std::string> GLTextCache::layout(TTF_Font* f, const std::string& text, float wrapWidth,
                                             float density) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The font was opened at a size already multiplied by density, so the limit must be in pixels
    // too: 100 points at density 2 wrap at 200.
    const float limit = wrapWidth * density;
    while (true) {
        // Each newline ends a paragraph, and a trailing one adds an empty last line: "a\n" gives
        // "a" and "".
        const size_t nl = text.find('\n', start);
        const std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (limit <= 0) {
            lines.push_back(para);
        } else {
            // Greedy word wrap: words go on the line while it fits; a word wider than the
            // line stands alone.
            std::string line;
            size_t i = 0;
            // The bound includes para.size() so that an empty paragraph still makes one pass;
            // substr() accepts that position and returns an empty word. Spaces at the start of a
            // paragraph are lost, while doubled ones inside a line are kept.
            while (i <= para.size()) {
                size_t sp = para.find(' ', i);
                if (sp == std::string::npos)
                    sp = para.size();
                const std::string word = para.substr(i, sp - i);
                const std::string candidate = line.empty() ? word : line + " " + word;
                if (!line.empty() && lineWidth(f, candidate) > limit) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                i = sp + 1;
            }
            lines.push_back(line);
        }
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

GLTextCache::GLTextCache() = default;
GLTextCache::~GLTextCache() = default;

GLTextCache::Entry GLTextCache::get(const std::string& text, const std::string& fontName, float fontSize,
                                    const Size& dimensions, TextHAlignment align, float density) {
    ++m_clock;
    // Sweeping on every 256th request keeps the scan cheap, so an unused picture goes 4097 to 4352
    // requests after its last use. Requests for empty text advance the clock as well.
    if (m_clock % 256 == 0) {
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = m_clock - it->second.lastUse > kKeepRequests ? m_entries.erase(it) : std::next(it);
    }
    if (text.empty() || fontSize <= 0)
        return {};
    const int pixelSize = std::max(1, int(std::lround(fontSize * density)));
    // The separator keeps neighbouring fields from running together, and the text comes last
    // because it may hold any character. Colour is left out since the picture is white whatever
    // the label's colour.
    std::string key = fontName + '\x1f' + std::to_string(pixelSize) + '\x1f' +
                      std::to_string(int(dimensions.width)) + '\x1f' + std::to_string(int(align)) + '\x1f' +
                      text;
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        it->second.lastUse = m_clock;
        return {it->second.texture.get(), it->second.width, it->second.height};
    }
    TTF_Font* f = font(fontName, pixelSize);
    if (!f)
        return {};
    const std::vector<std::string> lines = layout(f, text, dimensions.width, density);
    const int skip = TTF_FontLineSkip(f);
    // Starts at 1 so that text made only of empty lines still gets a texture with a valid size.
    int width = 1;
    for (const auto& l : lines)
        width = std::max(width, int(std::ceil(lineWidth(f, l))));
    const int height = std::max(1, skip * int(lines.size()));
    std::vector<unsigned char> rgba(size_t(width) * height * 4, 0);
    const SDL_Color white = {255, 255, 255, 255};
    for (size_t n = 0; n < lines.size(); ++n) {
        // An empty line has nothing to render; its rows stay transparent, and the lines below keep
        // their place because the row offset comes from n.
        if (lines[n].empty())
            continue;
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, lines[n].c_str(), white);
        if (!rendered)
            continue;
        // On a little-endian machine this format lays the bytes out as R, G, B, A, which lets the
        // loop below copy whole pixels.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(rendered);
        if (!s)
            continue;
        // Lines are aligned within the widest line, not the wrap width: a 40 pixel line in a 100
        // pixel picture starts at 30 when centred and at 60 when right-aligned.
        int x0 = 0;
        if (align == TextHAlignment::CENTER)
            x0 = (width - s->w) / 2;
        if (align == TextHAlignment::RIGHT)
            x0 = width - s->w;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            // A rendered line can be taller than the line skip or wider than its measured width,
            // so pixels outside the picture are dropped here and below.
            const int ty = int(n) * skip + y;
            if (ty < 0 || ty >= height)
                continue;
            // Rows are stepped by pitch because SDL may pad them beyond four bytes per pixel.
            const auto* src = static_cast<const unsigned char*>(s->pixels) + size_t(y) * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                const int tx = x0 + x;
                if (tx < 0 || tx >= width)
                    continue;
                std::memcpy(&rgba[(size_t(ty) * width + tx) * 4], src + size_t(x) * 4, 4);
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    Texture2D* texture = Texture2D::createWithData(width, height, std::move(rgba));
    if (!texture)
        return {};
    Cached c;
    c.texture = texture;
    // Back to points: a picture 200 pixels wide at density 2 is reported as 100.
    c.width = float(width) / density;
    c.height = float(height) / density;
    c.lastUse = m_clock;
    m_entries[key] = c;
    return {texture, c.width, c.height};
}

void GLTextCache::installMeasurer() {
    TextMeasurer::setInstance(std::make_unique<TTFTextMeasurer>());
}

void GLTextCache::removeMeasurer() {
    // The measurer goes first because it uses the fonts that close() is about to free.
    TextMeasurer::setInstance(nullptr);
    store().close();
}

} // namespace eng
