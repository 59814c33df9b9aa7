/*
 * Checks how textures are loaded, cached, decoded, reloaded and written back. Loading an image
 * through the cache reads its header, which gives size, format and alpha; the pixels are decoded
 * when they are first asked for. The tests follow a texture through these stages with small
 * fixture images whose sizes and colours are known. Other tests feed broken files and byte arrays
 * and count the log lines, or check that the cache hands out its present texture after a change.
 * Cache and file utilities are shared objects, so the fixture class empties the cache around each
 * test.
 */
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/Texture2D.h"
#include "platform/TextureCache.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

const std::string kDir = std::string(ZELVO_TEST_FIXTURES) + "/engine/";

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Lets the tests use bare file names, while the paths expected back are the full ones
        // under kDir.
        eng::FileUtils::getInstance().addSearchPath(kDir, true);
        // Some tests count the cached textures, so they have to start from none.
        eng::TextureCache::getInstance()->removeAllTextures();
    }
    void TearDown() override {
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::AutoreleasePool::current().clear();
    }
};

} // namespace

TEST_F(TextureTest, SizeComesFromTheFileHeaderWithoutDecoding) {
    struct Case {
        const char* file;
        int w, h;
        eng::ImageFormat format;
        bool alpha;
    };
    const Case cases[] = {
        {"rgba_3x5.png", 3, 5, eng::ImageFormat::PNG, true},
        {"grey_7x2.png", 7, 2, eng::ImageFormat::PNG, false},
        {"palette_4x4.png", 4, 4, eng::ImageFormat::PNG, true},
        {"sheet_64x32.png", 64, 32, eng::ImageFormat::PNG, true},
        {"photo_6x4.jpg", 6, 4, eng::ImageFormat::JPEG, false},
        {"interlaced_5x3.png", 5, 3, eng::ImageFormat::PNG, false},
        {"deep16_2x2.png", 2, 2, eng::ImageFormat::PNG, false},
        // The header is intact; only the pixel data is cut short.
        {"truncated.png", 3, 5, eng::ImageFormat::PNG, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        eng::Texture2D* t = eng::TextureCache::getInstance()->addImage(c.file);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), c.w);
        EXPECT_EQ(t->getPixelsHigh(), c.h);
        EXPECT_EQ(t->getContentSize(), eng::Size(float(c.w), float(c.h)));
        EXPECT_EQ(t->getFormat(), c.format);
        EXPECT_EQ(t->hasAlpha(), c.alpha);
        // Comes after the size, format and alpha queries, so it shows that none of them triggers
        // decoding.
        EXPECT_FALSE(t->isDecoded());
        // The texture stores the resolved path although it was requested by a bare name.
        EXPECT_EQ(t->getPath(), kDir + c.file);
    }
}

TEST_F(TextureTest, PixelsDecodeOnDemandToRgbaTopRowFirst) {
    struct Case {
        const char* file;
        size_t index; // pixel index
        unsigned char rgba[4];
    };
    // The index is row × width + column from the top left. In the 3 × 5 picture, 14 is 4 × 3 + 2,
    // the last pixel, and in the 5 × 3 one it is 2 × 5 + 4, also the last. Looking at the end of a
    // picture would show a wrong row order or an unfinished interlace pass.
    const Case cases[] = {
        {"rgba_3x5.png", 0, {255, 0, 0, 255}},    // top row is red
        {"rgba_3x5.png", 14, {0, 0, 255, 128}},   // bottom row blue, half transparent
        {"grey_7x2.png", 3, {30, 30, 30, 255}},   // grey expands to RGB, opaque
        {"palette_4x4.png", 0, {0, 0, 0, 0}},     // transparent palette entry
        {"palette_4x4.png", 1, {0, 255, 0, 255}}, // opaque green entry
        {"photo_6x4.jpg", 0, {0x33, 0x66, 0x99, 255}},
        {"interlaced_5x3.png", 14, {255, 128, 0, 255}}, // last pixel of an interlaced picture
        {"deep16_2x2.png", 3, {0x33, 0x66, 0x99, 255}},   // 16 bits per channel cut to 8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " pixel " + std::to_string(c.index));
        eng::Texture2D* t = eng::TextureCache::getInstance()->addImage(c.file);
        ASSERT_NE(t, nullptr);
        const auto& px = t->getPixels();
        // Four bytes per pixel whatever the file stores, so grey and palette pictures grow too.
        // The 3 × 5 picture gives 60 bytes, and its pixel 14 occupies bytes 56 to 59.
        ASSERT_EQ(px.size(), size_t(t->getPixelsWide() * t->getPixelsHigh() * 4));
        EXPECT_TRUE(t->isDecoded());
        for (int k = 0; k < 4; ++k) {
            // JPEG is lossy: allow a small difference there.
            int tolerance = t->getFormat() == eng::ImageFormat::JPEG ? 3 : 0;
            EXPECT_NEAR(px[c.index * 4 + size_t(k)], c.rgba[k], tolerance) << "channel " << k;
        }
    }
}

TEST_F(TextureTest, CacheSharesOneTexturePerFileUntilRemoved) {
    auto* cache = eng::TextureCache::getInstance();
    eng::Texture2D* a = cache->addImage("rgba_3x5.png");
    // The same file by its full path. The name is resolved before the lookup, so both spellings
    // share one entry.
    eng::Texture2D* b = cache->addImage(kDir + "rgba_3x5.png");
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->textureForKey("rgba_3x5.png"), a);
    // Stands in for a node that shows the texture: a reference from outside the cache is what
    // makes it count as used.
    eng::RefPtr<eng::Texture2D> held = a;
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 1u) << "a texture still shown must stay";
    // Leaves no holder but the cache, so the next sweep drops the texture. The raw pointers a and
    // b must not be dereferenced after that.
    held.reset();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(cache->textureForKey("rgba_3x5.png"), nullptr);
}

TEST_F(TextureTest, BadFilesGiveOneLogLineAndNoTexture) {
    const char* files[] = {"missing.png", "damaged_header.png", "not_an_image.png", ""};
    for (const char* f : files) {
        SCOPED_TRACE(f);
        testsupport::LogCapture log;
        EXPECT_EQ(eng::TextureCache::getInstance()->addImage(f), nullptr);
        // One line per bad file, whether it is absent or its content is refused.
        ASSERT_EQ(log.lines().size(), 1u);
        // An empty name would be found in any line, so the check would prove nothing.
        if (*f) {
            EXPECT_NE(log.lines()[0].find(f), std::string::npos) << log.lines()[0];
        }
    }
    // Failed loads leave no entries behind in the cache.
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureCount(), 0u);
}

TEST_F(TextureTest, DamagedPixelDataGivesEmptyPixelsLoggedOnce) {
    eng::Texture2D* t = eng::TextureCache::getInstance()->addImage("truncated.png");
    ASSERT_NE(t, nullptr);
    // Created after the load, so it counts just what decoding reports.
    testsupport::LogCapture log;
    EXPECT_TRUE(t->getPixels().empty());
    // The second call shows that the failure is remembered: the pixels are not decoded and
    // reported again, which would otherwise happen each time they are asked for.
    EXPECT_TRUE(t->getPixels().empty());
    EXPECT_EQ(log.count("truncated.png"), 1);
}

TEST_F(TextureTest, ReloadForgetsPixelsAndBackendStateAndDecodesAgain) {
    // Reports its own destruction through the flag, which makes the release of backend data
    // visible from outside. The flag has to outlive the probe.
    struct Probe : eng::BackendData {
        explicit Probe(bool* gone) : gone(gone) {}
        ~Probe() override { *gone = true; }
        bool* gone;
    };
    eng::Texture2D* t = eng::TextureCache::getInstance()->addImage("rgba_3x5.png");
    ASSERT_NE(t, nullptr);
    // Decodes first; otherwise isDecoded would be false after the reload for the wrong reason.
    t->getPixels();
    bool gone = false;
    // Ownership of the probe passes to the texture.
    t->setBackendData(std::make_unique<Probe>(&gone));
    unsigned before = t->getVersion();
    eng::TextureCache::getInstance()->reloadAllTextures();
    EXPECT_TRUE(gone);
    EXPECT_FALSE(t->isDecoded());
    // The version has to grow, so that whoever kept the old number can tell the texture has
    // changed.
    EXPECT_GT(t->getVersion(), before);
    // The texture object itself survives the reload, so the pointer is still good, and asking for
    // pixels decodes the file again: the first byte is the red of the top row.
    EXPECT_EQ(t->getPixels()[0], 255);
}

TEST_F(TextureTest, MemoryTexturesCheckTheirSizeAndWriteBackAsPng) {
    testsupport::LogCapture log;
    // 2 × 2 pixels need 16 bytes; 15 is the nearest size that is too small.
    EXPECT_EQ(eng::Texture2D::createWithData(2, 2, std::vector<unsigned char>(15)), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    // 3 × 2 × 4 = 24 different values, so a swapped channel, row or column would show. The alpha
    // bytes are low, which would also reveal colours multiplied by alpha on the way.
    std::vector<unsigned char> px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    std::string out = std::string(ZELVO_TEST_BINARY_DIR) + "/texture_roundtrip.png";
    ASSERT_TRUE(eng::Image::writePNG(out, 3, 2, px));
    // Loads directly from the file, not through the cache.
    eng::RefPtr<eng::Texture2D> back = eng::Texture2D::createWithFile(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getPixelsWide(), 3);
    EXPECT_EQ(back->getPixelsHigh(), 2);
    EXPECT_EQ(back->getPixels(), px);
    std::remove(out.c_str());
}

TEST(ImageHeader, RejectsShortAndForeignData) {
    eng::ImageHeader h;
    // A correct signature and a chunk length of 13, but the data ends before the chunk's type and
    // the picture's size.
    const unsigned char pngStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
    // Start marker, one segment of length 4, which counts its own two length bytes, then the end
    // marker. The structure is sound but no frame gives a size.
    const unsigned char jpegNoFrame[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xD9};
    // The segment claims 65535 bytes while the array ends after seven, so a reader that trusted
    // the length would run past the end.
    const unsigned char jpegHugeSegment[] = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF, 0x00};
    EXPECT_FALSE(eng::Image::readHeader(nullptr, 0, h));
    EXPECT_FALSE(eng::Image::readHeader(pngStart, sizeof pngStart, h));
    EXPECT_FALSE(eng::Image::readHeader(jpegNoFrame, sizeof jpegNoFrame, h));
    EXPECT_FALSE(eng::Image::readHeader(jpegHugeSegment, sizeof jpegHugeSegment, h));
    // The same header object went through all four calls, and its width is still 0.
    EXPECT_EQ(h.width, 0);
}

// While assets are fixed a picture's texture is found by its name from memory; whatever takes
// the texture out of the cache (or puts another under its path) makes the name find the
// cache's present texture again.
TEST_F(TextureTest, FixedAssetsFindTheCachesPresentTextureAfterItChanged) {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string file = "rgba_3x5.png";
    const std::string fullPath = kDir + file;
    // Each entry names a change for the trace and applies it. The last one keeps the path in the
    // cache but puts another picture's texture under it, so the name has to lead to that one.
    const struct {
        const char* change;
        std::function<void(eng::Texture2D*)> apply;
    } kCases[] = {
        {"removeTexture", [&](eng::Texture2D* t) { cache->removeTexture(t); }},
        {"removeTextureForKey", [&](eng::Texture2D*) { cache->removeTextureForKey(file); }},
        {"removeAllTextures", [&](eng::Texture2D*) { cache->removeAllTextures(); }},
        {"addTexture", [&](eng::Texture2D*) { cache->addTexture(cache->addImage("grey_7x2.png"), fullPath); }},
    };
    // Set on a shared object, so it is switched off again at the end.
    files.setAssetsFixed(true);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.change);
        // Holding a reference keeps the old texture alive after it leaves the cache. Otherwise a
        // new texture could be created at the same address, and the comparison of pointers below
        // would mean nothing.
        eng::RefPtr<eng::Texture2D> before = cache->addImage(file);
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(cache->addImage(file), before.get()); // remembered
        c.apply(before.get());
        eng::Texture2D* after = cache->addImage(file);
        EXPECT_NE(after, before.get());
        EXPECT_EQ(after, cache->textureForKey(fullPath));
        // Returns to an empty cache, so the next change starts with a fresh load.
        cache->removeAllTextures();
    }
    files.setAssetsFixed(false);
}
