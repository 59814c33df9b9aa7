// Image files: the size from the file header alone (no decoding, no window), and the pixels
// decoded to 8-bit RGBA when a renderer needs them. PNG (libpng) and baseline/progressive
// JPEG (libjpeg) are understood. Rows of decoded pixels run from the top of the picture.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace eng {

enum class ImageFormat { Unknown, PNG, JPEG };

struct ImageHeader {
    ImageFormat format = ImageFormat::Unknown;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
};

class Image {
public:
    // Reads the header of an image held in memory (the first bytes of the file suffice for
    // PNG; JPEG needs everything up to its frame header). false for anything else or a
    // damaged header.
    static bool readHeader(const unsigned char* data, size_t size, ImageHeader& out);
    // Reads only as much of the file as the header needs. false and one log line naming the
    // file when it is missing or its header is damaged.
    static bool readFileHeader(const std::string& fullPath, ImageHeader& out);

    // Decodes a whole image to RGBA8. false and one log line (naming `name`) on failure.
    static bool decode(const std::vector<unsigned char>& data, const std::string& name, int& width, int& height,
                       std::vector<unsigned char>& rgba);

    // Writes RGBA8 pixels (rows top first) as a PNG file.
    static bool writePNG(const std::string& fullPath, int width, int height, const std::vector<unsigned char>& rgba);
};

} // namespace eng
