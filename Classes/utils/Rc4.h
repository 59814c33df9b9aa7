// RC4 and its hex armour: the cipher of the encrypted tables and of the score-server
// payloads. Shared with the score server, so it depends on nothing but the standard library.
#pragma once

#include <string>
#include <vector>

namespace zelvo {

// Encrypts or decrypts (the same operation) data in place under key.
void rc4Crypt(const unsigned char* key, size_t keyLength, unsigned char* data, size_t length);
void rc4Crypt(const std::string& key, std::vector<unsigned char>& data);

// RC4 under key, every output byte as two lower-case hex digits.
std::string rc4EncodeHex(const std::string& key, const std::string& plain);
// Reads the hex text two characters at a time (an odd last character is ignored;
// a character that is not a hex digit counts as 0) and decrypts the bytes.
std::string rc4DecodeHex(const std::string& key, const std::string& hex);
// True when hex has an even length and only hex digits: for peers that must refuse bad input.
bool isStrictHex(const std::string& hex);

} // namespace zelvo
