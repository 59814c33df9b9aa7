// Profile pictures of the local network: a square PNG drawn from the account id, a mirrored
// 5 x 5 pattern in a colour of its own on a pale ground, so every account looks different
// and the same id always gives the same picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace social {

class AvatarPainter {
  public:
    static constexpr int SIZE = 100;
    // RGBA pixels, row by row from the top.
    static std::vector<uint8_t> paint(const std::string& id, int size = SIZE);
    // Writes the picture through a temporary file renamed into place; false (logged) on failure.
    static bool writePng(const std::string& id, const std::string& path, int size = SIZE);
};

} // namespace social
