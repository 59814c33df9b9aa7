/*
 * Reads a bitmap font description into glyph, kerning and page tables that are then only looked
 * up. parse() works in two stages: it collects the lines in whatever order they come, then loads
 * the page pictures and checks the glyphs against them. A font reaches the caller only if both
 * stages succeed; otherwise the half-filled object is deleted. cached() leaves ownership with a
 * process-wide map keyed by full path, while createWithString() returns an autoreleased object
 * outside that map.
 */
#include "scene/BMFontConfiguration.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/TextureCache.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace eng {

namespace {

std::map<std::string, RefPtr<BMFontConfiguration>>& fontCache() {
    static std::map<std::string, RefPtr<BMFontConfiguration>> m_instance;
    return m_instance;
}

// One line split into its tag and key=value pairs (values may be quoted).
struct Line {
    std::string tag;
    std::map<std::string, std::string> values;
};

// Returns false for a key without "=" or a quote that is not closed. `char id=65 x=2` gives the
// tag "char" with id "65" and x "2"; a blank line succeeds with an empty tag, and a repeated key
// keeps its last value. Carriage returns count as space, so files with CRLF line ends parse too.
bool splitLine(const std::string& text, Line& out) {
    size_t i = 0, n = text.size();
    auto skipSpace = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    };
    skipSpace();
    size_t start = i;
    while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') ++i;
    out.tag = text.substr(start, i - start);
    while (true) {
        skipSpace();
        if (i >= n) return true;
        start = i;
        while (i < n && text[i] != '=' && text[i] != ' ' && text[i] != '\t') ++i;
        if (i >= n || text[i] != '=') return false;
        std::string key = text.substr(start, i - start);
        ++i;
        std::string value;
        // A quoted value may hold spaces and "=", but there is no escape for a quote inside it.
        if (i < n && text[i] == '"') {
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            start = i;
            while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') ++i;
            value = text.substr(start, i - start);
        }
        out.values[key] = value;
    }
}

// An optional key that is absent leaves `out` untouched, so the caller's initial value is the
// default. A key that is present must still be valid, even when optional.
bool number(const Line& line, const char* key, long& out, bool required = true) {
    auto it = line.values.find(key);
    if (it == line.values.end()) return !required;
    const char* s = it->second.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    // The whole value has to be a number, so "" and "12px" are refused. The range means each
    // accepted value fits in 32 bits and converts to float exactly.
    if (end == s || *end != 0 || errno == ERANGE || v < -1000000 || v > 10000000) return false;
    out = v;
    return true;
}

} // namespace

BMFontConfiguration* BMFontConfiguration::cached(const std::string& fntFile) {
    FileUtils& files = FileUtils::getInstance();
    std::string fullPath = files.fullPathForFilename(fntFile);
    auto& cache = fontCache();
    auto it = cache.find(fullPath);
    if (it != cache.end()) return it->second.get();
    // Failures are not cached, so a later call looks for the file again.
    if (fntFile.empty() || !files.isFileExist(fullPath)) {
        log("BMFONT: cannot open \"%s\"", fntFile.c_str());
        return nullptr;
    }
    auto slash = fullPath.find_last_of('/');
    // The trailing slash is kept so that a page name can simply be appended: "fonts/a.fnt" gives
    // "fonts/".
    std::string folder = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    auto* config = new BMFontConfiguration();
    if (!config->parse(files.getStringFromFile(fullPath), fntFile, folder)) {
        delete config;
        return nullptr;
    }
    cache[fullPath] = config;
    // Gives up the reference from `new`, leaving the cache as the owner. A caller that needs the
    // font beyond purgeCache() has to retain it.
    config->release();
    return config;
}

void BMFontConfiguration::purgeCache() { fontCache().clear(); }

BMFontConfiguration* BMFontConfiguration::createWithString(const std::string& text, const std::string& name,
                                                           const std::string& folder) {
    auto* config = new BMFontConfiguration();
    if (!config->parse(text, name, folder)) {
        delete config;
        return nullptr;
    }
    config->autorelease();
    return config;
}

bool BMFontConfiguration::parse(const std::string& text, const std::string& name, const std::string& folder) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool haveCommon = false;
    // -1 means that the common line gave no count, which skips the comparison with the page lines.
    long pageCount = -1;
    std::map<long, std::string> pageFiles;
    auto fail = [&](const char* why) {
        log("BMFONT: \"%s\" line %d: %s", name.c_str(), lineNo, why);
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        Line line;
        if (!splitLine(raw, line)) return fail("malformed key=value pair");
        if (line.tag.empty()) continue;
        if (line.tag == "info") {
            long size = 0;
            if (!number(line, "size", size, false)) return fail("bad size");
            m_face = line.values["face"];
            // A size may be written as a negative number; size=-32 is stored as 32.
            m_fontSize = float(size < 0 ? -size : size);
        } else if (line.tag == "common") {
            long lineHeight = 0, base = 0;
            if (!number(line, "lineHeight", lineHeight) || lineHeight <= 0) return fail("bad lineHeight");
            if (!number(line, "base", base, false)) return fail("bad base");
            if (!number(line, "pages", pageCount, false) || pageCount > 64) return fail("bad pages");
            m_lineHeight = float(lineHeight);
            m_base = float(base);
            haveCommon = true;
        } else if (line.tag == "page") {
            long id = -1;
            if (!number(line, "id", id) || id < 0 || id > 64) return fail("bad page id");
            auto file = line.values.find("file");
            if (file == line.values.end() || file->second.empty()) return fail("page without a file");
            pageFiles[id] = file->second;
        } else if (line.tag == "char") {
            long id, x, y, w, h, xo = 0, yo = 0, xa = 0, page = 0;
            // Zero width or height is allowed, as for a space that only advances. The id is
            // checked for sign before its cast to unsigned, where -1 would become a huge code
            // point.
            if (!number(line, "id", id) || id < 0 || !number(line, "x", x) || !number(line, "y", y) ||
                !number(line, "width", w) || !number(line, "height", h) || x < 0 || y < 0 || w < 0 || h < 0)
                return fail("char needs id, x, y, width and height");
            if (!number(line, "xoffset", xo, false) || !number(line, "yoffset", yo, false) ||
                !number(line, "xadvance", xa, false) || !number(line, "page", page, false) || page < 0)
                return fail("bad char field");
            BMFontGlyph g;
            g.id = uint32_t(id);
            g.rect = Rect(float(x), float(y), float(w), float(h));
            g.xOffset = float(xo);
            g.yOffset = float(yo);
            g.xAdvance = float(xa);
            g.page = int(page);
            // A repeated id replaces the earlier glyph. Whether its page exists is checked after
            // the loop, since page lines may come later.
            m_glyphs[g.id] = g;
        } else if (line.tag == "kerning") {
            long first, second, amount;
            if (!number(line, "first", first) || !number(line, "second", second) || !number(line, "amount", amount) ||
                first < 0 || second < 0)
                return fail("kerning needs first, second and amount");
            // The pair is packed with the first id in the upper 32 bits, so 65 then 86 and 86 then
            // 65 are separate entries. A negative second id would spread its sign bits over the
            // first, hence the check above.
            m_kernings[(uint64_t(first) << 32) | uint64_t(second)] = float(amount);
        }
        // "chars", "kernings" and unknown tags carry nothing we need.
    }
    lineNo = 0;
    if (!haveCommon) return fail("no common line");
    if (pageFiles.empty()) return fail("no page");
    if (pageCount >= 0 && long(pageFiles.size()) != pageCount) return fail("page count differs from the pages given");
    // Ids are distinct and not negative, so finding each one from 0 to size - 1 proves there are
    // no gaps; pages 0 and 2 fail at 1. This makes the index in m_pages equal to the page id.
    for (long id = 0; id < long(pageFiles.size()); ++id) {
        auto it = pageFiles.find(id);
        if (it == pageFiles.end()) return fail("pages are not numbered from 0");
        std::string besides = folder + it->second;
        // If no file lies beside the font, the name is passed on as written for the texture cache
        // to find.
        Texture2D* texture =
            TextureCache::getInstance()->addImage(FileUtils::getInstance().isFileExist(besides) ? besides : it->second);
        if (!texture) return fail("a page picture cannot be read");
        m_pages.emplace_back(texture);
    }
    for (const auto& g : m_glyphs) {
        const BMFontGlyph& glyph = g.second;
        if (glyph.page >= int(m_pages.size())) return fail("a char refers to a missing page");
        const Texture2D& page = *m_pages[size_t(glyph.page)];
        // Touching the edge is fine, passing it is not: on a page 256 pixels wide, x=246 with
        // width 10 fits and x=250 does not.
        if (glyph.rect.getMaxX() > float(page.getPixelsWide()) || glyph.rect.getMaxY() > float(page.getPixelsHigh()))
            return fail("a char reaches outside its page");
        // These pointers stay valid because std::map does not move its elements and no glyph is
        // added after this loop.
        if (g.first < DIRECT_GLYPHS) m_directGlyphs[g.first] = &glyph;
    }
    return true;
}

// Ids below DIRECT_GLYPHS are answered from the table alone, so a null there means the font lacks
// that glyph.
const BMFontGlyph* BMFontConfiguration::glyph(uint32_t id) const {
    if (id < DIRECT_GLYPHS) return m_directGlyphs[id];
    auto it = m_glyphs.find(id);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

// The key must be packed exactly as in parse(); a pair without an entry needs no adjustment and
// gives 0.
float BMFontConfiguration::kerning(uint32_t first, uint32_t second) const {
    auto it = m_kernings.find((uint64_t(first) << 32) | uint64_t(second));
    return it == m_kernings.end() ? 0.0f : it->second;
}

// Accepts any id and returns nullptr when it is out of range. The page stays owned by the font.
Texture2D* BMFontConfiguration::getPage(int id) const {
    return id >= 0 && id < int(m_pages.size()) ? m_pages[size_t(id)].get() : nullptr;
}

} // namespace eng
