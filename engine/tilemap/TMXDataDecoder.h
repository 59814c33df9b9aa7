// Decoding of the tile data of a TMX layer: CSV text, base64, and zlib or gzip streams.
// Every function checks its input completely and reports failure through its result and a
// short reason (for the caller's one log line); none reads outside its input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class TMXDataDecoder {
  public:
    // Base64 (RFC 4648 alphabet); white space between characters is skipped. Padding is
    // optional at the very end only.
    static bool decodeBase64(const std::string& text, std::vector<unsigned char>& out, std::string& reason);

    enum class Compression { Zlib, Gzip };
    // Inflates a whole stream that must yield exactly expectedSize bytes.
    static bool inflate(const std::vector<unsigned char>& in, Compression compression, size_t expectedSize,
                        std::vector<unsigned char>& out, std::string& reason);

    // Little-endian 32-bit global ids; the byte count must be exactly 4 × count.
    static bool gidsFromBytes(const std::vector<unsigned char>& bytes, size_t count,
                              std::vector<uint32_t>& out, std::string& reason);

    // Comma-separated decimal ids (white space around each allowed); exactly count of them.
    static bool gidsFromCsv(const std::string& text, size_t count, std::vector<uint32_t>& out,
                            std::string& reason);
};

} // namespace eng
