/*
 * Turns an account id into a picture by hashing it once and reading both the colour and the
 * pattern from that hash. paint fills the pixel buffer and writePng encodes that buffer with
 * libpng. Nothing is random or stored, so a picture can be made again at any time.
 */
#include "social/local/AvatarPainter.h"

#include "base/Log.h"

#include <png.h>

#include <cstdio>
#include <unistd.h>

namespace social {

namespace {

// FNV-1a: a stable hash of the id, the same on every machine.
uint64_t hashOf(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    // Reading bytes as unsigned keeps those above 127 from being sign-extended into the hash.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

std::vector<uint8_t> AvatarPainter::paint(const std::string& id, int size) {
    if (size < 5)
        size = 5;
    const uint64_t h = hashOf(id);
    // Each channel falls in 40 to 199, darker than the 240 of the ground, so the pattern stays
    // visible.
    const uint8_t fg[3] = {uint8_t(40 + (h >> 40) % 160), uint8_t(40 + (h >> 48) % 160),
                           uint8_t(40 + (h >> 56) % 160)};
    const uint8_t bg[3] = {240, 240, 240};
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    const int margin = size / 10;
    // Division rounds down: size 99 gives margin 9 and cell 16, so the pattern covers pixels 9 to
    // 88 and the rest stays ground.
    const int cell = (size - 2 * margin) / 5;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            bool on = false;
            // Division rounds towards zero, so a pixel just inside the margin would also give cell
            // 0; the test against margin below keeps it out.
            int cx = cell > 0 ? (x - margin) / cell : -1, cy = cell > 0 ? (y - margin) / cell : -1;
            if (x >= margin && y >= margin && cx < 5 && cy < 5) {
                int col = cx < 3 ? cx : 4 - cx; // mirrored around the middle column
                // Rows 0 to 4 and columns 0 to 2 use bits 0 to 14, below the bits the colour comes
                // from. Column 4 reads the bit of column 0.
                on = (h >> (cy * 3 + col)) & 1;
            }
            uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
            const uint8_t* c = on ? fg : bg;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    }
    return pixels;
}

bool AvatarPainter::writePng(const std::string& id, const std::string& path, int size) {
    // The same lower limit as in paint, so that the width and height given to libpng match the
    // buffer.
    if (size < 5)
        size = 5;
    std::vector<uint8_t> pixels = paint(id, size);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    const std::string temp = path + ".tmp." + std::to_string(getpid());
    // A row stride of 0 means tightly packed rows. The rename is tried only after a complete
    // write, so a failed one leaves an existing picture as it was.
    if (!png_image_write_to_file(&image, temp.c_str(), 0, pixels.data(), 0, nullptr) ||
        std::rename(temp.c_str(), path.c_str()) != 0) {
        eng::log("SOCIAL: cannot write the profile picture %s", path.c_str());
        std::remove(temp.c_str());
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);
    return true;
}

} // namespace social
