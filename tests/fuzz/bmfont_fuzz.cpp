// Feeds arbitrary text to the bitmap-font reader as a font beside the engine fixtures (so
// page pictures named by a mutated font resolve against real files), then lays a label out
// with what it accepted. Damaged fonts must be refused with their log line; nothing may
// read out of bounds, leak or crash.
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "scene/BMFontConfiguration.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = std::string(ZELVO_TEST_FIXTURES) + "/engine/";
    std::string text(reinterpret_cast<const char*>(data), size);
    if (eng::BMFontConfiguration* font = eng::BMFontConfiguration::createWithString(text, "fuzz.fnt", folder)) {
        float width = 0;
        for (uint32_t cp = 0; cp < 256; ++cp) {
            if (const eng::BMFontGlyph* g = font->glyph(cp)) {
                if (!font->getPage(g->page)) __builtin_trap();
                width += g->xAdvance + font->kerning(cp, cp + 1);
            }
        }
        (void)width;
    }
    eng::AutoreleasePool::current().clear();
    return 0;
}
