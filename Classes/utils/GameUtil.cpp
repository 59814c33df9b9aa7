/*
 * Collects the game's general helpers: reading text files into lines, cutting and trimming
 * strings, random numbers, the clock, RC4 in hex, file digests and layout loading. They keep no
 * state of their own apart from the loader library that loadCCBNode shares between calls. The
 * random numbers draw on the process-wide lrand48 sequence, so its seed decides them.
 */
#include "utils/GameUtil.h"

#include "ZelvoConfig.h"
#include "base/Log.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "platform/FileUtils.h"
#include "utils/Rc4.h"

#include <openssl/evp.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <sys/time.h>

namespace {

const char* const kWhiteSpace = " \n\r\t";

// r = lrand48() * 2^-31, exact in double and always below 1.
double unitRandom() { return static_cast<double>(lrand48()) * (1.0 / 2147483648.0); }

} // namespace

// Maps "data/level.1.csv" to "decode/level.1.ab": the directory goes first, so a dot in a
// directory name is not taken for the extension, and only the last extension is cut. Files of the
// same base name in different directories share one result.
std::string GameUtil::decodePath(const std::string& fileName) {
    std::string base = fileName;
    size_t slash = base.rfind('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) base = base.substr(0, dot);
    return "decode/" + base + ".ab";
}

std::vector<std::string> GameUtil::loadFile(const std::string& fileName, bool decode) {
    std::vector<unsigned char> bytes =
        eng::FileUtils::getInstance().getFileData(decode ? decodePath(fileName) : fileName);
    if (decode && !bytes.empty()) {
        // Must be an array and not a pointer, because sizeof supplies the key length; the 1 taken
        // off leaves out the terminating zero.
        static const char key[] = ZELVO_DATA_FILE_KEY;
        zelvo::rc4Crypt(reinterpret_cast<const unsigned char*>(key), sizeof(key) - 1, bytes.data(), bytes.size());
    }
    // The text ends at the first zero byte.
    size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0) ++length;
    std::string text(reinterpret_cast<const char*>(bytes.data()), length);

    std::vector<std::string> lines;
    size_t start = 0;
    // Empty lines inside the text are kept, but a final line feed adds none: "a\n\nb\n" gives "a",
    // "" and "b". A carriage return before the line feed stays in the line.
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}

std::vector<std::string> GameUtil::split(const std::string& text, const std::string& separators) {
    std::vector<std::string> fields;
    split(text, separators, fields);
    return fields;
}

// Each character of separators cuts on its own, and neighbouring cuts give empty fields: "a,,b"
// with "," gives "a", "" and "b". An empty text gives one empty field. Fields are appended, so
// what out already holds is kept.
void GameUtil::split(const std::string& text, const std::string& separators, std::vector<std::string>& out) {
    size_t start = 0;
    for (size_t cut = text.find_first_of(separators); cut != std::string::npos;
         cut = text.find_first_of(separators, start)) {
        out.push_back(text.substr(start, cut - start));
        start = cut + 1;
    }
    out.push_back(text.substr(start));
}

std::string rTrim(const std::string& text) {
    size_t last = text.find_last_not_of(kWhiteSpace);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string lTrim(const std::string& text) {
    size_t first = text.find_first_not_of(kWhiteSpace);
    // The npos case needs its own branch, as substr throws when it starts beyond the end.
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string GameUtil::trim(const std::string& text) {
    if (text.empty()) return text;
    return lTrim(rTrim(text));
}

std::string GameUtil::replaceStrChar(const std::string& text, const std::string& pattern, char c) {
    // An empty pattern is found at each position, so the loop below would insert characters
    // without end.
    if (pattern.empty()) return text;
    std::string result = text;
    // The search resumes after the inserted character, so it is never part of a later match, even
    // when c occurs in the pattern: "aaaa" with pattern "aa" and 'a' gives "aa".
    for (size_t pos = result.find(pattern); pos != std::string::npos; pos = result.find(pattern, pos + 1)) {
        result.replace(pos, pattern.size(), 1, c);
    }
    return result;
}

// The bounds may come in either order, and equal bounds return that value.
float GameUtil::randomNumber(float a, float b) {
    if (a == b) return a;
    float low = std::fmin(a, b), high = std::fmax(a, b);
    float result = static_cast<float>(low + unitRandom() * (static_cast<double>(high) - low));
    // Rounding to single precision may reach the upper bound; the bound stays excluded.
    return result < high ? result : std::nextafter(high, low);
}

// The bounds may come in either order. For 3 and 7 an r of 0.5 gives 3 + 0.5 * 4 = 5, and the
// results run from 3 to 6. The difference of the bounds must fit in an int.
int GameUtil::randomNumber(int a, int b) {
    if (a == b) return a;
    int low = a < b ? a : b, high = a < b ? b : a;
    float r = static_cast<float>(unitRandom());
    int result = static_cast<int>(static_cast<float>(low) + r * static_cast<float>(high - low));
    // Single precision rounds r (and large sums) upwards now and then; callers rely on the
    // exclusive upper bound, so the result is kept inside [low, high).
    if (result >= high) result = high - 1;
    // A large low bound can round down in single precision: 16777217 becomes 16777216, which would
    // fall below the range when r is 0.
    if (result < low) result = low;
    return result;
}

int GameUtil::getNowSec() {
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int>(now.tv_sec);
}

int64_t GameUtil::getNowTime() {
    timeval now;
    gettimeofday(&now, nullptr);
    // Widened before the multiplication, so the milliseconds do not overflow where time_t has 32
    // bits. 1 second and 500000 microseconds give 1500.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

std::string GameUtil::encoderc4Hex(const std::string& key, const std::string& plain) {
    return zelvo::rc4EncodeHex(key, plain);
}

std::string GameUtil::decoderc4Hex(const std::string& key, const std::string& hex) {
    return zelvo::rc4DecodeHex(key, hex);
}

// An empty result means failure, with the reason logged; a digest is never empty.
std::string GameUtil::fileMD5Hash(const std::string& fileName) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    if (!files.isFileExist(fileName)) {
        eng::log("UTIL: cannot hash \"%s\": file not found", fileName.c_str());
        return std::string();
    }
    std::vector<unsigned char> bytes = files.getFileData(fileName);
    if (bytes.empty()) {
        // An empty file has a digest; a file that exists but cannot be read has none.
        std::error_code ec;
        auto size = std::filesystem::file_size(files.fullPathForFilename(fileName), ec);
        if (ec || size != 0) {
            eng::log("UTIL: cannot hash \"%s\": file cannot be read", fileName.c_str());
            return std::string();
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &digestLength, EVP_md5(), nullptr) != 1) {
        eng::log("UTIL: cannot hash \"%s\": digest failed", fileName.c_str());
        return std::string();
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < digestLength; ++i) {
        // The high half of the byte goes first, so 0xa7 becomes "a7" and the 16 bytes of an MD5
        // become 32 characters.
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 0xf]);
    }
    eng::log("%s 's hash is %s", fileName.c_str(), hex.c_str());
    return hex;
}

// Gives null when no reader can be made. The library is built by the first call and held by a
// static reference, so later calls only make a reader.
eng::Node* GameUtil::loadCCBNode(const std::string& fileName) {
    // The default loaders hold no state, so one library serves every read (the board reads
    // an effect layout for many removals).
    static const eng::RefPtr<eng::NodeLoaderLibrary> library(eng::NodeLoaderLibrary::create());
    // The reader is autoreleased: it lives until the end of the frame, its nodes beyond.
    eng::LayoutReader* reader = eng::LayoutReader::create(library.get());
    return reader ? reader->readNodeGraphFromFile(fileName) : nullptr;
}
