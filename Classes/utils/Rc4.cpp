/*
 * Runs the RC4 stream cipher in place and wraps it in hex text. Both hex functions lead into the
 * pointer form of rc4Crypt: encoding encrypts and then writes digits, decoding reads digits and
 * then decrypts. Each call builds its own key state, so calls share nothing and a message has to
 * be decrypted from its first byte.
 */
#include "utils/Rc4.h"

#include <utility>

namespace zelvo {

void rc4Crypt(const unsigned char* key, size_t keyLength, unsigned char* data, size_t length) {
    unsigned char s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    // An empty key skips the key schedule, which keeps i % keyLength from dividing by zero; s then
    // stays the identity permutation.
    if (keyLength > 0) {
        unsigned j = 0;
        for (unsigned i = 0; i < 256; ++i) {
            j = (j + s[i] + key[i % keyLength]) & 0xff;
            std::swap(s[i], s[j]);
        }
    }
    unsigned i = 0, j = 0;
    for (size_t n = 0; n < length; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 0xff];
    }
}

void rc4Crypt(const std::string& key, std::vector<unsigned char>& data) {
    rc4Crypt(reinterpret_cast<const unsigned char*>(key.data()), key.size(), data.data(), data.size());
}

std::string rc4EncodeHex(const std::string& key, const std::string& plain) {
    std::vector<unsigned char> bytes(plain.begin(), plain.end());
    rc4Crypt(key, bytes);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0xf]);
    }
    return hex;
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string rc4DecodeHex(const std::string& key, const std::string& hex) {
    std::vector<unsigned char> bytes(hex.size() / 2);
    for (size_t n = 0; n < bytes.size(); ++n) {
        int hi = hexValue(hex[2 * n]);
        int lo = hexValue(hex[2 * n + 1]);
        // A failed digit is replaced before the shift, so -1 never reaches it: "4g" becomes 0x40
        // and "g4" becomes 0x04.
        bytes[n] = static_cast<unsigned char>(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo));
    }
    rc4Crypt(key, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// Empty text passes, since its length is even and it has no character to refuse.
bool isStrictHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return false;
    for (char c : hex) {
        if (hexValue(c) < 0) return false;
    }
    return true;
}

} // namespace zelvo
