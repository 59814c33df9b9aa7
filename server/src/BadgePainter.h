// The level badges that players' wall posts link to: a round medal with the level number,
// drawn here (no picture files) and encoded as PNG.
#pragma once

#include <string>

namespace zelvo {
namespace server {

const int kBadgeSize = 200;

// PNG bytes of level's badge (kBadgeSize square, RGBA); empty on an encoder failure.
std::string paintBadgePng(int level);

} // namespace server
} // namespace zelvo
