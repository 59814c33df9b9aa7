// Static helpers the whole game shares: reading the encrypted text tables into lines,
// splitting and trimming strings, the one random generator (POSIX lrand48), the clock,
// file hashes, the hex-armoured RC4 of the score-server payloads and plain layout loading.
// Depends on the engine's file access, log and layout reader, the RC4 codec and OpenSSL's
// digests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Node;
}

class GameUtil {
public:
    // The lines of a text table, in file order. With decode set, the name is mapped to its
    // encrypted asset (see decodePath) and the bytes are decrypted with the data-file key;
    // without it the named file is read as it stands. The text ends at its first zero byte.
    // Lines are cut at line feeds (a carriage return stays); a final line feed adds no empty
    // line, an empty inner line stays. A missing file gives no lines.
    static std::vector<std::string> loadFile(const std::string& fileName, bool decode);
    // "levels/paramInfo.csv" -> "decode/paramInfo.ab", "abc" -> "decode/abc.ab": the part
    // after the last "/", cut at its last ".", under "decode/" with the extension ".ab".
    static std::string decodePath(const std::string& fileName);

    // Cuts text at every character of the separator set; the rest after the last cut is
    // always a field, so "a,b," gives "a", "b", "" and "" gives one empty field.
    static std::vector<std::string> split(const std::string& text, const std::string& separators);
    // The same, appending the fields to out.
    static void split(const std::string& text, const std::string& separators, std::vector<std::string>& out);

    // Without leading and trailing space, line feed, carriage return and tab.
    static std::string trim(const std::string& text);
    // Every occurrence of pattern replaced by c, searching on just after each replacement.
    // An empty pattern leaves the text unchanged.
    static std::string replaceStrChar(const std::string& text, const std::string& pattern, char c);

    // A number between the bounds, in either order: low + r * (high - low) with
    // r = lrand48() * 2^-31 in [0, 1). Equal bounds give that value. The result stays
    // below the upper bound.
    static float randomNumber(float a, float b);
    static float randomNumber(double a, double b) {
        return randomNumber(static_cast<float>(a), static_cast<float>(b));
    }
    // The int form: the lower bound is inclusive, the upper bound exclusive, so
    // randomNumber(0, 3) gives 0, 1 or 2 with equal chances.
    static int randomNumber(int a, int b);

    // Seconds since the epoch.
    static int getNowSec();
    // Milliseconds since the epoch.
    static int64_t getNowTime();

    // RC4 under key, each byte as two lower-case hex digits.
    static std::string encoderc4Hex(const std::string& key, const std::string& plain);
    // Two hex digits per byte (either case; an odd last character is ignored and any
    // other character counts as 0), then RC4 under key.
    static std::string decoderc4Hex(const std::string& key, const std::string& hex);

    // The 32 lower-case hex digits of the MD5 of the file's bytes, logged with the name;
    // empty when the file cannot be read.
    static std::string fileMD5Hash(const std::string& fileName);

    // The root node (autoreleased) of a layout file read with the engine's default loaders
    // and no member binder, callback resolver or listener; nullptr (logged by the reader)
    // when the file cannot be read. Classes that bind members use their own readers.
    static eng::Node* loadCCBNode(const std::string& fileName);
};

// Without trailing / leading white space (space, line feed, carriage return, tab).
std::string rTrim(const std::string& text);
std::string lTrim(const std::string& text);
