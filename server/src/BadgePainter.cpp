/*
 * Draws a level badge in memory and returns it as PNG bytes. paintBadgePng lays discs and then
 * digits on one Canvas from back to front, so the order of the calls decides what covers what. A
 * shape is only a yes/no test on a point; fill samples that test over the canvas and hands the
 * share of hits to blend as coverage. The finished RGBA buffer then goes to encodePng, where
 * libpng passes its output to a callback that appends to a string.
 */
#include "BadgePainter.h"

#include "ServerLog.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zelvo {
namespace server {

namespace {

// 5 x 7 digits, one row per byte, the five low bits left to right.
const uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}, // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}, // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}, // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}, // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}, // 9
};

// Channels run from 0 to 1, and the colour is not premultiplied by alpha.
struct Rgba {
    double r, g, b, a;
};

// Paints source over the pixel with the given coverage (0..1).
void blend(uint8_t* pixel, const Rgba& source, double coverage) {
    double a = source.a * coverage;
    if (a <= 0)
        return;
    // Source-over for straight alpha: the mixed colour is divided by outA again. The early return
    // above keeps outA over zero. An opaque source at coverage 0.5 on an empty pixel gives outA
    // 0.5, leaves the source colour undimmed and stores alpha 128.
    double destA = pixel[3] / 255.0;
    double outA = a + destA * (1 - a);
    const double src[3] = {source.r, source.g, source.b};
    for (int i = 0; i < 3; ++i) {
        double dest = pixel[i] / 255.0;
        double out = (src[i] * a + dest * destA * (1 - a)) / outA;
        pixel[i] = uint8_t(std::lround(out * 255));
    }
    pixel[3] = uint8_t(std::lround(outA * 255));
}

class Canvas {
public:
    // Starts fully transparent, so whatever no shape touches, such as the corners, stays
    // see-through.
    explicit Canvas(int size) : size_(size), pixels_(size_t(size) * size * 4, 0) {}

    // A filled disc, edge softened by 4 x 4 samples per pixel.
    void disc(double cx, double cy, double radius, const Rgba& colour) {
        fill([&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; },
             colour);
    }

    // The level number centred on (cx, cy), each font dot a square of `dot` pixels.
    void number(int value, double cx, double cy, double dot, const Rgba& colour) {
        std::string digits = std::to_string(value);
        const double advance = 6 * dot; // 5 dots and a gap
        // The last digit has no gap after it: two digits at dot 10 are 2 * 60 - 10 = 110 wide.
        double width = advance * digits.size() - dot;
        double left = cx - width / 2, top = cy - 3.5 * dot;
        fill(
            [&](double x, double y) {
                double col = (x - left) / dot, row = (y - top) / dot;
                // Must come before the casts: they cut towards zero, so a point just left of the
                // text would otherwise land in column 0.
                if (col < 0 || row < 0 || row >= 7)
                    return false;
                // Six columns per digit, the sixth being the gap: col 8.4 gives index 1 and
                // inDigit 2, while col 5.5 gives inDigit 5 and paints nothing.
                size_t index = size_t(col / 6);
                int inDigit = int(col) - int(index) * 6;
                if (index >= digits.size() || inDigit >= 5)
                    return false;
                // Bit 4 is the leftmost column. The table has rows for 0 to 9 only, so value must
                // not be negative.
                return ((kDigits[digits[index] - '0'][int(row)] >> (4 - inDigit)) & 1) != 0;
            },
            colour);
    }

    const std::vector<uint8_t>& pixels() const { return pixels_; }

private:
    template <class Inside>
    void fill(Inside inside, const Rgba& colour) {
        // Samples sit at the centres of a 4 x 4 grid, at 0.125, 0.375, 0.625 and 0.875 of the
        // pixel; 8 hits of 16 mean coverage 0.5.
        const int samples = 4;
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x) {
                int hits = 0;
                for (int sy = 0; sy < samples; ++sy)
                    for (int sx = 0; sx < samples; ++sx)
                        if (inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples))
                            ++hits;
                if (hits)
                    blend(&pixels_[(size_t(y) * size_ + x) * 4], colour, double(hits) / (samples * samples));
            }
    }

    int size_;
    std::vector<uint8_t> pixels_;
};

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    // The pointer is the string that encodePng registered with png_set_write_fn.
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Must be supplied though it has no work: given a null flush function, libpng falls back to one
// that expects a FILE.
void flushNothing(png_structp) {}

bool encodePng(const std::vector<uint8_t>& pixels, int size, std::string& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Row pointers are made before setjmp, so nothing with a destructor is skipped by longjmp.
    std::vector<png_bytep> rows(size_t(size), nullptr);
    for (int y = 0; y < size; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(&pixels[size_t(y) * size * 4]);
    // With no error handler given, libpng reports a fatal error by jumping back here. The output
    // string may then hold part of an image, which paintBadgePng drops.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendToString, flushNothing);
    png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string paintBadgePng(int level) {
    const double c = kBadgeSize / 2.0;
    Canvas canvas(kBadgeSize);
    canvas.disc(c, c, c - 2, {0.55, 0.38, 0.05, 1.0});   // bronze rim
    canvas.disc(c, c, c - 10, {1.00, 0.80, 0.22, 1.0});  // gold ring
    canvas.disc(c, c, c - 22, {0.07, 0.36, 0.62, 1.0});  // sea-blue face
    canvas.disc(c, c - 24, c - 56, {0.20, 0.55, 0.82, 0.5}); // light from above
    // One digit would allow 132 / 5 = 26.4 and is capped at 16; two digits give 132 / 11 = 12,
    // three about 7.8.
    int digits = int(std::to_string(level).size());
    // As large as fits inside the face: 6 dots per digit, 7 rows.
    double dot = std::min(16.0, (2 * (c - 34)) / (6.0 * digits - 1));
    // Shifted right and down by about a third of a dot, and drawn first so that the white digits
    // cover it.
    canvas.number(level, c + dot * 0.35, c + dot * 0.35, dot, {0.0, 0.0, 0.0, 0.45}); // shadow
    canvas.number(level, c, c, dot, {1.0, 1.0, 1.0, 1.0});

    std::string png;
    if (!encodePng(canvas.pixels(), kBadgeSize, png)) {
        logLine("badge: PNG encoding failed for level %d", level);
        return std::string();
    }
    return png;
}

} // namespace server
} // namespace zelvo
