/*
 * Reads picture sizes straight from PNG and JPEG header bytes, and converts whole pictures to and
 * from RGBA through libpng and libjpeg. decode() runs readHeader() first, which picks the decoder
 * and refuses oversized pictures before any pixel memory is reserved. Both libraries report fatal
 * errors by a call that must not return, so each decoder and writePNG() set a jump target where
 * they log, free the library's structures and return false. The decoders fill the caller's outputs
 * as their last step, so a failure leaves those untouched.
 */
#include "platform/Image.h"

#include "base/Log.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace eng {

namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Larger pictures are refused: they would not fit a texture and likely mean a damaged file.
const int kMaxSide = 16384;

// Big-endian reads, the byte order of both formats. The casts come before the shifts because a
// byte of 0x80 or more shifted by 24 would overflow a signed int.
uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t be16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }

bool readPngHeader(const unsigned char* data, size_t size, ImageHeader& out) {
    // Signature, then the IHDR chunk: length 13, type, width, height, depth, colour type,
    // compression, filter, interlace, CRC over type and data.
    if (size < 33 || std::memcmp(data, kPngSignature, 8) != 0) return false;
    if (be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    // 17 bytes are the 4 of the type and the 13 of data, offsets 12 to 28; the stored CRC follows
    // at 29 and ends at 33, hence the minimum size.
    uint32_t crc = static_cast<uint32_t>(crc32(0L, data + 12, 17));
    if (crc != be32(data + 29)) return false;
    // Compared while still unsigned, so a huge value cannot turn negative in the int casts below
    // and slip under the limit.
    uint32_t w = be32(data + 16), h = be32(data + 20);
    if (w == 0 || h == 0 || w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide)) return false;
    int depth = data[24], colorType = data[25];
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return false;
    // Written after the last check, so a rejected PNG leaves out untouched for the JPEG attempt.
    out.format = ImageFormat::PNG;
    out.width = int(w);
    out.height = int(h);
    // Colour types 4 (grey + alpha) and 6 (RGBA) carry alpha; palette images may carry it in
    // a tRNS chunk, which we count as alpha without looking further.
    out.hasAlpha = colorType == 4 || colorType == 6 || colorType == 3;
    return true;
}

bool readJpegHeader(const unsigned char* data, size_t size, ImageHeader& out) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    size_t pos = 2;
    // Walks from marker to marker until a frame header gives the size. Four bytes, the marker and
    // its length, must be available at each step.
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF) return false;
        unsigned char marker = data[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        // These markers stand alone with no length field, so just their two bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false; // image data before any frame header
        // The length counts its own two bytes, so less than 2 is damage.
        uint16_t len = be16(data + pos + 2);
        if (len < 2) return false;
        // Frame headers are C0 to CF, for example C0 for baseline and C2 for progressive; C4, C8
        // and CC lie in that range but mean other things.
        bool isSof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isSof) {
            // From pos: marker 2 bytes, length 2, precision 1, height 2, width 2, so 9 bytes are
            // needed, 7 of them covered by len. Height comes before width.
            if (pos + 9 > size || len < 7) return false;
            int h = be16(data + pos + 5), w = be16(data + pos + 7);
            if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
            out.format = ImageFormat::JPEG;
            out.width = w;
            out.height = h;
            out.hasAlpha = false;
            return true;
        }
        // A segment at 2 with length 16 puts the next marker at 2 + 2 + 16 = 20. A jump past the
        // end of the data ends the loop and the header counts as unreadable.
        pos += 2 + size_t(len);
    }
    return false;
}

struct PngReadState {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

// Feeds libpng from memory. png_error() does not return, so the copy below is reached just when
// enough bytes remain.
void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* st = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (st->pos + count > st->size) png_error(png, "truncated file");
    std::memcpy(out, st->data + st->pos, count);
    st->pos += count;
}

std::string g_pngError;
// Shared by reading and writing. libpng requires this function not to return; the text is saved
// outside the abandoned stack frames so the jump target can log it.
void pngError(png_structp png, png_const_charp message) {
    g_pngError = message;
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

bool decodePng(const std::vector<unsigned char>& data, const std::string& name, int& width, int& height,
               std::vector<unsigned char>& rgba) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngReadState state{data.data(), data.size(), 0};
    // Everything touched after setjmp and read after a longjmp lives outside this frame.
    std::vector<unsigned char> pixels;
    std::vector<png_bytep> rows;
    // Any libpng error from here on lands in this branch, so it must be set before the first call
    // that reads data.
    if (setjmp(png_jmpbuf(png))) {
        log("IMAGE: cannot decode \"%s\": %s", name.c_str(), g_pngError.c_str());
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, pngRead);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // These steps bring every colour type to 8-bit RGBA: 16-bit samples are cut to 8, palette and
    // grey become RGB, and a tRNS chunk becomes real alpha.
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Opaque pictures get a fourth byte of 255. With a tRNS chunk alpha is already added, and a
    // filler must not come on top of it.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the requests above to the info structure, so the row size checked next is that of
    // the converted pixels: 400 bytes for a width of 100.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected pixel layout");
    pixels.resize(size_t(w) * h * 4);
    rows.resize(h);
    // The row pointers aim into pixels, which must not be resized after this.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    // Reads on to the end of the file, so one cut off after its pixel data is still rejected.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width = int(w);
    height = int(h);
    rgba.swap(pixels);
    return true;
}

// mgr must stay the first member: libjpeg hands back a pointer to it, which jpegErrorExit() casts
// to the whole structure.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}
// Receives warnings and trace messages. Ignoring them lets libjpeg carry on with mildly damaged
// data; fatal errors go through jpegErrorExit().
void jpegSilence(j_common_ptr, int) {}

bool decodeJpeg(const std::vector<unsigned char>& data, const std::string& name, int& width, int& height,
                std::vector<unsigned char>& rgba) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // Fills in the default handlers, so the replacements have to follow it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    err.message[0] = 0;
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> row;
    if (setjmp(err.jump)) {
        log("IMAGE: cannot decode \"%s\": %s", name.c_str(), err.message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Must be set between reading the header and starting; the library then converts grey or YCbCr
    // pictures to three bytes per pixel.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    unsigned w = cinfo.output_width, h = cinfo.output_height;
    if (cinfo.output_components != 3 || w == 0 || h == 0 || w > unsigned(kMaxSide) || h > unsigned(kMaxSide)) {
        std::snprintf(err.message, sizeof err.message, "unexpected pixel layout");
        // Jumps to the same cleanup that libjpeg's own errors use.
        longjmp(err.jump, 1);
    }
    pixels.resize(size_t(w) * h * 4);
    row.resize(size_t(w) * 3);
    while (cinfo.output_scanline < h) {
        // Taken before the read, which advances output_scanline.
        unsigned y = cinfo.output_scanline;
        JSAMPROW rowPtr = row.data();
        jpeg_read_scanlines(&cinfo, &rowPtr, 1);
        unsigned char* dst = pixels.data() + size_t(y) * w * 4;
        for (unsigned x = 0; x < w; ++x) {
            dst[x * 4 + 0] = row[x * 3 + 0];
            dst[x * 4 + 1] = row[x * 3 + 1];
            dst[x * 4 + 2] = row[x * 3 + 2];
            dst[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    width = int(w);
    height = int(h);
    rgba.swap(pixels);
    return true;
}

} // namespace

bool Image::readHeader(const unsigned char* data, size_t size, ImageHeader& out) {
    // Reset first, so a failed read leaves format Unknown and a size of 0 by 0.
    out = ImageHeader();
    if (!data) return false;
    return readPngHeader(data, size, out) || readJpegHeader(data, size, out);
}

bool Image::readFileHeader(const std::string& fullPath, ImageHeader& out) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        log("IMAGE: cannot open \"%s\"", fullPath.c_str());
        return false;
    }
    // A PNG header sits in the first 33 bytes; a JPEG frame header comes after the
    // application segments, which are small except for embedded thumbnails.
    std::vector<unsigned char> head(64);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    // A file shorter than 64 bytes is trimmed to what was really read, so no padding zeros are
    // parsed.
    head.resize(size_t(in.gcount()));
    if (readHeader(head.data(), head.size(), out)) return true;
    // The stream is still good just when all 64 bytes were read. In that case the rest of the file
    // is appended and the scan starts over from the beginning.
    if (head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8 && in) {
        std::vector<unsigned char> rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        head.insert(head.end(), rest.begin(), rest.end());
        if (readHeader(head.data(), head.size(), out)) return true;
    }
    log("IMAGE: \"%s\" is not a readable PNG or JPEG image", fullPath.c_str());
    return false;
}

bool Image::decode(const std::vector<unsigned char>& data, const std::string& name, int& width, int& height,
                   std::vector<unsigned char>& rgba) {
    ImageHeader header;
    if (!readHeader(data.data(), data.size(), header)) {
        log("IMAGE: \"%s\" is not a readable PNG or JPEG image", name.c_str());
        return false;
    }
    if (header.format == ImageFormat::PNG) return decodePng(data, name, width, height, rgba);
    return decodeJpeg(data, name, width, height, rgba);
}

bool Image::writePNG(const std::string& fullPath, int width, int height, const std::vector<unsigned char>& rgba) {
    // The buffer must match exactly: 2 by 3 pixels need 24 bytes. The row pointers below rely on
    // this.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        log("IMAGE: cannot write \"%s\": %dx%d does not match %zu bytes", fullPath.c_str(), width, height,
            rgba.size());
        return false;
    }
    FILE* file = std::fopen(fullPath.c_str(), "wb");
    if (!file) {
        log("IMAGE: cannot write \"%s\"", fullPath.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // The null tests come first because png_jmpbuf() needs a valid structure. The destroy call
    // accepts null pointers, so one branch serves creation failures and later write errors.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        log("IMAGE: cannot write \"%s\": %s", fullPath.c_str(), g_pngError.c_str());
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng takes non-const rows, hence the cast; with the identity transform it just reads them.
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(rgba.data() + size_t(y) * size_t(width) * 4);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may show up here, and it counts as a failed
    // write.
    return std::fclose(file) == 0;
}

} // namespace eng
