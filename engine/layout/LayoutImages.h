// Pictures named by layout files: "path/picture.png" is an image file, "#name" a frame of the
// sprite-frame cache (from a sheet the file lists under "spriteSheets").
#pragma once

#include "base/Types.h"

#include <string>

namespace eng {

class Scale9Sprite;
class Sprite;

// Whether the picture can be found (no log line either way).
bool layoutImageExists(const std::string& ref);
// The picture as a sprite or a nine-slice sprite; nullptr when it cannot be found.
Sprite* createLayoutSprite(const std::string& ref);
Scale9Sprite* createLayoutScale9Sprite(const std::string& ref, const Rect& capInsets);
// Shows the picture on an existing sprite; false when it cannot be found.
bool setLayoutSpriteImage(Sprite* sprite, const std::string& ref);

} // namespace eng
