// The level badge: a real PNG that libpng reads back, round, and different per level.
#include "BadgePainter.h"
#include "ServerTestSupport.h"

#include <png.h>

#include <cstring>

using namespace servertest;

namespace {

// The picture as rows from top to bottom, four bytes to a pixel in the order red, green, blue,
// alpha. ok stays false until the whole file has been read.
struct Decoded {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int colourType = -1, bitDepth = 0;
    std::vector<unsigned char> rgba;
    // Checks no bounds, so x and y must lie inside the picture. In a picture 100 wide, pixel(3, 2)
    // starts at byte (2 * 100 + 3) * 4 = 812.
    const unsigned char* pixel(int x, int y) const { return &rgba[(size_t(y) * width + size_t(x)) * 4]; }
};

// The read position handed to libpng. It only points at the string, which must outlive the
// decoding.
struct Reader {
    const std::string* data;
    size_t offset;
};

// libpng calls this for each piece it needs and expects exactly length bytes. png_error doesn't
// return but jumps to the setjmp in decodePng, so a short file never reaches the memcpy.
void readFromString(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (reader->offset + length > reader->data->size())
        png_error(png, "read past the end");
    std::memcpy(out, reader->data->data() + reader->offset, length);
    reader->offset += length;
}

Decoded decodePng(const std::string& bytes) {
    Decoded result;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{&bytes, 0};
    // Declared before the setjmp so that an error jump doesn't leave its scope, and its memory is
    // freed on the normal return.
    std::vector<png_bytep> rows;
    // setjmp gives 0 on the first pass. When libpng meets an error, control comes back here with
    // another value, and the picture is reported as not ok.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        result.ok = false;
        return result;
    }
    png_set_read_fn(png, &reader, readFromString);
    png_read_info(png, info);
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    result.colourType = png_get_color_type(png, info);
    result.bitDepth = png_get_bit_depth(png, info);
    result.rgba.assign(size_t(result.width) * result.height * 4, 0);
    rows.resize(result.height);
    for (png_uint_32 y = 0; y < result.height; ++y)
        rows[y] = &result.rgba[size_t(y) * result.width * 4];
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels fails as well.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    result.ok = true;
    return result;
}

// Goes through unsigned char because plain char may be signed, and a byte of 0x80 or more would
// then spill ones into the higher bits. The bytes 00 00 00 0D give 13.
uint32_t bigEndian(const std::string& bytes, size_t at) {
    return uint32_t((unsigned char)bytes[at]) << 24 | uint32_t((unsigned char)bytes[at + 1]) << 16 |
           uint32_t((unsigned char)bytes[at + 2]) << 8 | uint32_t((unsigned char)bytes[at + 3]);
}

TEST(Badge, ServedAsAPngThatDecodes) {
    StorageSpace space(Backend::Sqlite);
    RunningServer server(space.setting());
    ASSERT_TRUE(server.ok());
    auto client = server.client();
    auto res = client.Get("/zelvo/badgeIcon?level=12");
    ASSERT_TRUE(res);
    ASSERT_EQ(200, res->status);
    EXPECT_EQ("image/png", res->get_header_value("Content-Type"));
    const std::string& png = res->body;
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum 4),
    // so past 33 bytes all the fixed offsets read below exist.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8)) << "signature";
    EXPECT_EQ(13u, bigEndian(png, 8)) << "IHDR length";
    EXPECT_EQ("IHDR", png.substr(12, 4));
    EXPECT_EQ(uint32_t(kBadgeSize), bigEndian(png, 16));
    EXPECT_EQ(uint32_t(kBadgeSize), bigEndian(png, 20));
    // The last chunk is empty and 12 bytes long: length, type, checksum. Its type therefore starts
    // 8 bytes before the end.
    EXPECT_EQ("IEND", png.substr(png.size() - 8, 4));

    Decoded image = decodePng(png);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(PNG_COLOR_TYPE_RGB_ALPHA, image.colourType);
    EXPECT_EQ(8, image.bitDepth);
    // Round: the corners are transparent, the rim and the middle are opaque.
    EXPECT_EQ(0, image.pixel(0, 0)[3]);
    EXPECT_EQ(0, image.pixel(kBadgeSize - 1, kBadgeSize - 1)[3]);
    EXPECT_EQ(255, image.pixel(kBadgeSize / 2, 4)[3]);
    EXPECT_EQ(255, image.pixel(kBadgeSize / 2, kBadgeSize / 2)[3]);
}

TEST(Badge, TheNumberIsDrawnAndDiffersPerLevel) {
    std::string one = paintBadgePng(1), eight = paintBadgePng(8), big = paintBadgePng(1000);
    Decoded a = decodePng(one), b = decodePng(eight), c = decodePng(big);
    ASSERT_TRUE(a.ok && b.ok && c.ok);
    EXPECT_NE(a.rgba, b.rgba);
    EXPECT_NE(b.rgba, c.rgba);
    // White digit dots sit on the blue face: count near-white pixels inside it.
    auto whitePixels = [](const Decoded& image) {
        int n = 0;
        for (int y = 0; y < kBadgeSize; ++y)
            for (int x = 0; x < kBadgeSize; ++x) {
                const unsigned char* p = image.pixel(x, y);
                // The comparison counts as 0 or 1. All three channels must be high, so a saturated
                // blue isn't taken for white.
                n += p[0] > 240 && p[1] > 240 && p[2] > 240;
            }
        return n;
    };
    EXPECT_GT(whitePixels(a), 500);
    EXPECT_GT(whitePixels(b), whitePixels(a)) << "an 8 has more dots than a 1";
    EXPECT_GT(whitePixels(c), 500);
    EXPECT_EQ(one, paintBadgePng(1)) << "the same level draws the same picture";
}

} // namespace
