/*
 * Turns encoded tile layer data into 32-bit tile ids. Binary data passes through decodeBase64,
 * through inflate if it is compressed, and then gidsFromBytes; the output of each fits the input
 * of the next. CSV text goes straight to ids in gidsFromCsv. The steps share no state, and each
 * reports failure by returning false with a reason. The output is to be used only after true,
 * since some failures leave it partly filled.
 */
#include "tilemap/TMXDataDecoder.h"

#include <zlib.h>

#include <cctype>
#include <climits>

namespace eng {

namespace {
int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
} // namespace

bool TMXDataDecoder::decodeBase64(const std::string& text, std::vector<unsigned char>& out,
                                  std::string& reason) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t accumulator = 0;
    int bits = 0;
    size_t digits = 0, padding = 0;
    for (unsigned char c : text) {
        if (isSpace(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int v = base64Value(c);
        // Once a '=' has been seen, only more padding or white space may follow.
        if (v < 0 || padding > 0) {
            reason = v < 0 ? "bad base64 character" : "base64 data after padding";
            return false;
        }
        ++digits;
        // At most 6 bits wait here before a digit adds 6 more, so the 32-bit accumulator has ample
        // room; used bits simply shift out at the top. For "TWFu", T = 19 and W = 22 make 12 bits:
        // the upper 8 give byte 77 and 4 stay for the next digit.
        accumulator = (accumulator << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((accumulator >> bits) & 0xFF));
        }
    }
    // A lone digit in the last group carries no whole byte; padding fills up to a group of four.
    if (digits % 4 == 1 || padding > 2 || (padding > 0 && (digits + padding) % 4 != 0)) {
        reason = "truncated base64 data";
        return false;
    }
    return true;
}

bool TMXDataDecoder::inflate(const std::vector<unsigned char>& in, Compression compression,
                             size_t expectedSize, std::vector<unsigned char>& out, std::string& reason) {
    out.clear();
    // zlib counts buffer space in unsigned int. The expected size must stay below the limit, not
    // just reach it, because one byte is added to it.
    if (in.size() > UINT_MAX || expectedSize >= UINT_MAX) {
        reason = "compressed data too large";
        return false;
    }
    // One spare byte beyond the expected size shows a stream that holds more than it should.
    out.assign(expectedSize + 1, 0);
    z_stream stream{};
    // 15 asks for zlib's largest window; adding 16 makes it expect a gzip header instead of a zlib
    // one.
    if (inflateInit2(&stream, compression == Compression::Gzip ? 15 + 16 : 15) != Z_OK) {
        reason = "cannot start decompression";
        out.clear();
        return false;
    }
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // One call is enough because the whole input and all the output room are supplied at once.
    int rc = ::inflate(&stream, Z_FINISH);
    size_t produced = stream.total_out;
    bool full = stream.avail_out == 0;
    inflateEnd(&stream);
    // Both tests are needed: with 400 bytes expected, a stream of 401 also ends cleanly but fills
    // the spare byte.
    if (rc == Z_STREAM_END && produced == expectedSize) {
        out.resize(expectedSize);
        return true;
    }
    // Excess length is tested first: a stream that runs out of output room does not return
    // Z_STREAM_END and would otherwise be reported as truncated.
    if (produced > expectedSize || full) {
        reason = "layer data longer than the layer";
    } else if (rc == Z_STREAM_END) {
        reason = "layer data shorter than the layer";
    } else if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT) {
        reason = "bad compressed data";
    } else if (rc == Z_MEM_ERROR) {
        reason = "out of memory while decompressing";
    } else {
        reason = "truncated compressed data";
    }
    out.clear();
    return false;
}

bool TMXDataDecoder::gidsFromBytes(const std::vector<unsigned char>& bytes, size_t count,
                                   std::vector<uint32_t>& out, std::string& reason) {
    // The division drops a remainder, so that is tested too: 14 bytes for 3 ids give 14 / 4 = 3
    // but leave 2 over.
    if (bytes.size() / 4 != count || bytes.size() % 4 != 0) {
        reason = bytes.size() < count * 4 ? "layer data shorter than the layer"
                                          : "layer data longer than the layer";
        return false;
    }
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = bytes.data() + 4 * i;
        // Ids are stored lowest byte first, and building them by shifts works whatever the
        // machine's byte order. Widening to uint32_t before shifting keeps a top byte of 128 or
        // more out of a sign bit: 01 00 00 80 becomes 0x80000001.
        out[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    return true;
}

bool TMXDataDecoder::gidsFromCsv(const std::string& text, size_t count, std::vector<uint32_t>& out,
                                 std::string& reason) {
    out.clear();
    out.reserve(count);
    size_t i = 0, n = text.size();
    auto skipSpace = [&] {
        while (i < n && isSpace(static_cast<unsigned char>(text[i])))
            ++i;
    };
    skipSpace();
    // Blank text is valid only for a layer of no tiles.
    if (i == n) {
        if (count == 0)
            return true;
        reason = "layer data shorter than the layer";
        return false;
    }
    while (true) {
        skipSpace();
        if (i == n || !std::isdigit(static_cast<unsigned char>(text[i]))) {
            reason = "bad CSV tile id";
            return false;
        }
        uint64_t value = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
            value = value * 10 + uint64_t(text[i] - '0');
            // Checking after each digit keeps value far below the 64-bit limit, however long the
            // run of digits.
            if (value > UINT32_MAX) {
                reason = "CSV tile id out of range";
                return false;
            }
            ++i;
        }
        // Tested before storing, so out never grows beyond count.
        if (out.size() == count) {
            reason = "layer data longer than the layer";
            return false;
        }
        out.push_back(static_cast<uint32_t>(value));
        skipSpace();
        if (i == n)
            break;
        if (text[i] != ',') {
            reason = "bad CSV tile id";
            return false;
        }
        ++i;
        // A comma at the very end (some writers leave one) closes the list.
        skipSpace();
        // "1,2," therefore gives two ids, while "1,,2" goes round again and fails because a digit
        // is expected at the second comma.
        if (i == n)
            break;
    }
    if (out.size() != count) {
        reason = "layer data shorter than the layer";
        return false;
    }
    return true;
}

} // namespace eng
