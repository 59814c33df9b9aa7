// Bakes a bitmap font (AngelCode text .fnt and one PNG page) from a TrueType font with
// FreeType: printable ASCII, each glyph filled with a vertical two-colour gradient shared by
// the whole line, ringed by an outline and an optional drop shadow. Glyphs are packed in
// rows on a page 512 pixels wide.
//
// usage: zelvo_bake_font FONT.ttf OUT_BASE --face NAME --size PX [--outline PX]
//            [--top RRGGBB] [--bottom RRGGBB] [--edge RRGGBB] [--shadow PX] [--width PERCENT]
// (--width narrows or widens the letters, 100 keeps the font's own shapes)
// writes OUT_BASE.fnt and OUT_BASE.png (the .fnt names the page by its file name).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Turns each character into a Cell of float pixels, packs the cells onto one page and writes that
// page with its metrics. FreeType renders every letter twice, as a plain fill and as a stroked
// edge; both become Coverage bitmaps that main blends into the cell. Line metrics are fixed before
// the first glyph, because cell offsets and the gradient are measured from them. Packing assigns
// page positions before the page is allocated, since its height depends on where the last row
// ends. The PNG is written before the text file that names it, and a failing step ends the run
// with a non-zero code.
struct Colour {
    float r = 1, g = 1, b = 1;
};

// Leaves out untouched on failure. The six digits are read as one number and split by shifts:
// "ff8000" gives r 1, g 128/255 (about 0.5) and b 0.
bool parseColour(const char* text, Colour& out) {
    unsigned v = 0;
    if (std::strlen(text) != 6 || std::sscanf(text, "%6x", &v) != 1)
        return false;
    out = {float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f, float(v & 255) / 255.0f};
    return true;
}

// Without --top and --bottom both gradient ends are white, so the fill is plain white.
struct Options {
    std::string font, out, face = "font";
    int size = 32, outline = 0, shadow = 0, width = 100;
    Colour top, bottom, edge{0.04f, 0.14f, 0.27f};
};

// A coverage bitmap (0..255) placed at (left, top) relative to the pen on the baseline,
// y pointing up as FreeType gives it.
struct Coverage {
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<unsigned char> alpha;
    // Reads outside the bitmap give zero coverage, so the blending loop can sample with shifted
    // coordinates without checking bounds.
    float at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= rows ? 0.0f : float(alpha[size_t(y) * width + x]) / 255.0f;
    }
};

// Takes over the glyph on success: the conversion destroys the outline and puts a bitmap glyph in
// the local pointer, which is freed at the end. Callers must not use their own pointer afterwards.
bool render(FT_Glyph glyph, Coverage& out) {
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0)
        return false;
    auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
    out.left = bitmap->left;
    out.top = bitmap->top;
    out.width = int(bitmap->bitmap.width);
    out.rows = int(bitmap->bitmap.rows);
    out.alpha.assign(size_t(out.width) * out.rows, 0);
    // Rows are copied one at a time because FreeType's pitch, the distance between rows, can be
    // larger than the width, while alpha is stored without padding.
    for (int y = 0; y < out.rows; ++y)
        std::memcpy(&out.alpha[size_t(y) * out.width], bitmap->bitmap.buffer + y * bitmap->bitmap.pitch,
                    size_t(out.width));
    FT_Done_Glyph(glyph);
    return true;
}

// The offsets run from the pen and the top of the line to the cell's corner, y pointing down; x
// and y stay 0 until packing.
struct Cell {
    int code = 0, width = 0, height = 0, xOffset = 0, yOffset = 0, advance = 0, x = 0, y = 0;
    std::vector<float> rgba; // straight alpha
};

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, which then returns non-zero. That
    // makes ok false, skips the writing and still reaches the cleanup below.
    bool ok = png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, const_cast<png_bytep>(&rgba[size_t(y) * width * 4]));
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    // The file is closed first, whatever ok holds. The result of fclose counts because buffered
    // data may fail to reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

int usage(const char* why) {
    std::fprintf(stderr,
                 "zelvo_bake_font: %s\nusage: zelvo_bake_font FONT.ttf OUT_BASE --face NAME --size PX [--outline PX] "
                 "[--top RRGGBB] [--bottom RRGGBB] [--edge RRGGBB] [--shadow PX] [--width PERCENT]\n",
                 why);
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            positional.push_back(arg);
            continue;
        }
        // Every option takes a value, so one at the end of the line is an error.
        if (i + 1 >= argc)
            return usage((arg + " needs a value").c_str());
        const char* value = argv[++i];
        if (arg == "--face")
            o.face = value;
        else if (arg == "--size")
            o.size = std::atoi(value);
        else if (arg == "--outline")
            o.outline = std::atoi(value);
        else if (arg == "--shadow")
            o.shadow = std::atoi(value);
        else if (arg == "--width")
            o.width = std::atoi(value);
        else if (arg == "--top" || arg == "--bottom" || arg == "--edge") {
            if (!parseColour(value, arg == "--top" ? o.top : arg == "--bottom" ? o.bottom : o.edge))
                return usage((arg + " needs a colour RRGGBB").c_str());
        } else
            return usage(("unknown option " + arg).c_str());
    }
    if (positional.size() != 2)
        return usage("needs the font file and the output name");
    // atoi gives 0 for text that is not a number, so "--size abc" is stopped here by the lower
    // limit.
    if (o.size < 4 || o.size > 256 || o.outline < 0 || o.outline > 16 || o.shadow < 0 || o.shadow > 16 ||
        o.width < 50 || o.width > 200)
        return usage("size 4..256, outline and shadow 0..16, width 50..200");
    o.font = positional[0];
    o.out = positional[1];

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, o.font.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(o.size)) != 0) {
        std::fprintf(stderr, "zelvo_bake_font: cannot read the font \"%s\"\n", o.font.c_str());
        return 1;
    }
    // 16.16 fixed point, where 0x10000 is 1.0: a width of 80 gives 52428, about 0.8. FreeType
    // applies it to the outline and advance of each glyph loaded later. Stroking comes after
    // loading, so the ring keeps the same thickness in both directions.
    FT_Matrix narrow{FT_Fixed(o.width * 0x10000L / 100), 0, 0, 0x10000L};
    FT_Set_Transform(face, &narrow, nullptr);
    FT_Stroker_New(library, &stroker);
    // The radius is in 1/64 pixel, so an outline of 3 becomes 192 and reaches 3 pixels beyond the
    // letter's contour.
    FT_Stroker_Set(stroker, FT_Fixed(o.outline * 64), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);

    // Font metrics are in 1/64 pixel and the descender is normally negative. Rounding both away
    // from the baseline keeps the line from losing a partial pixel.
    const int ascender = int(std::ceil(face->size->metrics.ascender / 64.0));
    const int descender = int(std::floor(face->size->metrics.descender / 64.0));
    const int base = ascender + o.outline;
    // With ascender 30, descender -8, outline 2 and shadow 3, base is 32 and the line is 30 + 8 +
    // 4 + 3 = 45 pixels high.
    const int lineHeight = ascender - descender + 2 * o.outline + o.shadow;

    std::vector<Cell> cells;
    for (int code = 32; code < 127; ++code) {
        Cell cell;
        cell.code = code;
        // Embedded bitmaps are refused because the stroker needs a vector outline.
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_NO_BITMAP) != 0) {
            std::fprintf(stderr, "zelvo_bake_font: no glyph for %d\n", code);
            return 1;
        }
        // Outlines of neighbouring letters may touch: half the outline is added to the advance.
        cell.advance = int(std::lround(face->glyph->advance.x / 64.0)) + o.outline / 2;
        FT_Glyph fillGlyph = nullptr, edgeGlyph = nullptr;
        // The slot is overwritten by the next load, so the glyph is taken out of it. A second copy
        // is needed because stroking replaces one of them and render uses up each.
        FT_Get_Glyph(face->glyph, &fillGlyph);
        FT_Glyph_Copy(fillGlyph, &edgeGlyph);
        // With no outline the edge stays a copy of the letter, which still gives the cell its size
        // and the shadow its shape.
        if (o.outline > 0)
            FT_Glyph_Stroke(&edgeGlyph, stroker, 1);
        Coverage fill, edge;
        if (!render(fillGlyph, fill) || !render(edgeGlyph, edge)) {
            std::fprintf(stderr, "zelvo_bake_font: cannot draw glyph %d\n", code);
            return 1;
        }
        // The space keeps an empty cell and contributes only its advance.
        if (code != ' ' && edge.width > 0 && edge.rows > 0) {
            // The cell spans the outline and the shadow below and to the right of it.
            cell.width = edge.width + o.shadow;
            cell.height = edge.rows + o.shadow;
            // Moves the letter right by the same half outline that was added to the advance.
            cell.xOffset = edge.left + o.outline / 2;
            // Converts from a height above the baseline to a distance below the top of the line:
            // base 32 and edge.top 24 give 8.
            cell.yOffset = base - edge.top;
            cell.rgba.assign(size_t(cell.width) * cell.height * 4, 0.0f);
            for (int y = 0; y < cell.height; ++y)
                for (int x = 0; x < cell.width; ++x) {
                    // Premultiplied layers, bottom up: shadow, outline, gradient fill.
                    const float shadowA = o.shadow ? 0.55f * edge.at(x - o.shadow, y - o.shadow) : 0.0f;
                    // The edge bitmap starts at the cell's corner, so it needs no shift.
                    const float edgeA = o.outline ? edge.at(x, y) : 0.0f;
                    // Aligns the smaller fill bitmap inside the edge box: fill.left 2 and
                    // edge.left -2 start the fill at column 4.
                    const float fillA = fill.at(x - (fill.left - edge.left), y - (edge.top - fill.top));
                    // Measured from the ascender line, not from the glyph's own top, so letters of
                    // different heights share one gradient. With ascender 30, descender -8,
                    // outline 2, yOffset 8 and y 13, t is 19/38 = 0.5.
                    const float t = std::clamp(float(cell.yOffset + y - o.outline) / float(ascender - descender), 0.0f, 1.0f);
                    const Colour f{o.top.r + (o.bottom.r - o.top.r) * t, o.top.g + (o.bottom.g - o.top.g) * t,
                                   o.top.b + (o.bottom.b - o.top.b) * t};
                    // The shadow is the edge colour at half brightness, already multiplied by its
                    // alpha as the blending below requires.
                    float r = o.edge.r * 0.5f * shadowA, g = o.edge.g * 0.5f * shadowA, b = o.edge.b * 0.5f * shadowA;
                    float a = shadowA;
                    // Each layer covers what lies under it by its own alpha: an edge of 0.5 over a
                    // shadow of 0.4 gives 0.5 + 0.4 * 0.5 = 0.7. The order matters, as the fill
                    // must hide the part of the stroke that runs inside the letter.
                    r = o.edge.r * edgeA + r * (1 - edgeA);
                    g = o.edge.g * edgeA + g * (1 - edgeA);
                    b = o.edge.b * edgeA + b * (1 - edgeA);
                    a = edgeA + a * (1 - edgeA);
                    r = f.r * fillA + r * (1 - fillA);
                    g = f.g * fillA + g * (1 - fillA);
                    b = f.b * fillA + b * (1 - fillA);
                    a = fillA + a * (1 - fillA);
                    float* p = &cell.rgba[(size_t(y) * cell.width + x) * 4];
                    // PNG stores straight alpha, so the colour is divided back out; fully
                    // transparent pixels get 0 instead of a division by zero.
                    p[0] = a > 0 ? r / a : 0;
                    p[1] = a > 0 ? g / a : 0;
                    p[2] = a > 0 ? b / a : 0;
                    p[3] = a;
                }
        }
        cells.push_back(std::move(cell));
    }
    // The cells and line metrics are plain values by now, so FreeType can go; the stroker and face
    // are released before the library they came from.
    FT_Stroker_Done(stroker);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // Shelf packing in code order, two pixels apart.
    const int pageWidth = 512, gap = 2;
    int x = gap, y = gap, shelf = 0;
    for (Cell& c : cells) {
        // Starts a new row when the cell and its right gap would pass the edge: at x 450 a cell 70
        // wide needs 522, so it moves to x 2, below the tallest cell of the finished row.
        if (x + c.width + gap > pageWidth) {
            x = gap;
            y += shelf + gap;
            shelf = 0;
        }
        c.x = x;
        c.y = y;
        x += c.width + gap;
        shelf = std::max(shelf, c.height);
    }
    // Rounds the height up to a power of two: y 200, shelf 60 and gap 2 need 262, which gives 512.
    int pageHeight = 1;
    while (pageHeight < y + shelf + gap)
        pageHeight *= 2;
    // Zero-filled, so the gaps between cells stay fully transparent.
    std::vector<unsigned char> page(size_t(pageWidth) * pageHeight * 4, 0);
    // Clamping comes before the conversion to bytes because the float blending and division can
    // land slightly above 1, which would wrap round to a dark value.
    for (const Cell& c : cells)
        for (int cy = 0; cy < c.height; ++cy)
            for (int cx = 0; cx < c.width; ++cx)
                for (int k = 0; k < 4; ++k)
                    page[(size_t(c.y + cy) * pageWidth + c.x + cx) * 4 + k] =
                        (unsigned char)std::lround(std::clamp(c.rgba[(size_t(cy) * c.width + cx) * 4 + k], 0.0f, 1.0f) * 255);

    const std::string pngPath = o.out + ".png";
    // Without a slash find_last_of returns npos, and adding 1 wraps to 0, so the whole name is
    // kept; "art/title.png" becomes "title.png".
    const std::string pngName = pngPath.substr(pngPath.find_last_of('/') + 1);
    if (!writePng(pngPath, pageWidth, pageHeight, page)) {
        std::fprintf(stderr, "zelvo_bake_font: cannot write \"%s\"\n", pngPath.c_str());
        return 1;
    }
    std::ofstream fnt(o.out + ".fnt");
    fnt << "info face=\"" << o.face << "\" size=" << o.size
        << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" << gap << ","
        << gap << " outline=" << o.outline << "\n";
    fnt << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageWidth << " scaleH=" << pageHeight
        << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << pngName << "\"\n";
    fnt << "chars count=" << cells.size() << "\n";
    for (const Cell& c : cells)
        fnt << "char id=" << c.code << " x=" << c.x << " y=" << c.y << " width=" << c.width << " height=" << c.height
            << " xoffset=" << c.xOffset << " yoffset=" << c.yOffset << " xadvance=" << c.advance << " page=0 chnl=15\n";
    // Closing flushes the buffer, so the check below also catches late write errors, as well as a
    // file that never opened.
    fnt.close();
    if (!fnt) {
        std::fprintf(stderr, "zelvo_bake_font: cannot write \"%s.fnt\"\n", o.out.c_str());
        return 1;
    }
    return 0;
}
