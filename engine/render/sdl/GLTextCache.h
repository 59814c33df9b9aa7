// System-font text for the OpenGL renderer: lines laid out and rasterised with SDL_ttf into
// textures, kept while they are drawn and dropped a while after they stop being drawn. Font
// names that resolve to a .ttf file through the asset search paths use that file; every
// other name uses the free DejaVu Sans the desktop ships with. The same layout measures the
// labels' content sizes (installMeasurer), so boxes and drawn text agree.
#pragma once

#include "base/RefPtr.h"
#include "base/Types.h"
#include "platform/Texture2D.h"
#include "render/TextAlignment.h"

#include <map>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace eng {

class GLTextCache {
  public:
    struct Entry {
        Texture2D* texture = nullptr;
        float width = 0, height = 0; // in points
    };

    GLTextCache();
    ~GLTextCache();

    // The text's picture (white, coloured by the vertices); an empty entry when nothing shows.
    Entry get(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
              TextHAlignment align, float density);

    // Lines of the text wrapped at `wrapWidth` points (0 = no wrap) with the font's metrics.
    static std::vector<std::string> layout(TTF_Font* font, const std::string& text, float wrapWidth,
                                           float density);
    static TTF_Font* font(const std::string& fontName, int pixelSize);

    static void installMeasurer();
    static void removeMeasurer();

  private:
    struct Cached {
        RefPtr<Texture2D> texture;
        float width = 0, height = 0;
        uint64_t lastUse = 0;
    };
    std::map<std::string, Cached> m_entries;
    uint64_t m_clock = 0;
};

} // namespace eng
