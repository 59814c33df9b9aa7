// Part of a texture as a node shows it: a rectangle in texture pixels (origin top left,
// size as shown) that may be stored turned 90 degrees clockwise. Maps points of the shown
// picture to normalised texture coordinates.
#pragma once

#include "base/Types.h"
#include "platform/Texture2D.h"

namespace eng {

struct TextureRegion {
    const Texture2D* texture = nullptr;
    Rect rect;
    bool rotated = false;

    // (px, py): a point of the shown picture in pixels, measured from its top-left corner.
    Vec2 texCoord(float px, float py) const {
        if (!texture || texture->getPixelsWide() == 0 || texture->getPixelsHigh() == 0) return Vec2();
        float tx, ty;
        if (rotated) {
            // Stored turned clockwise: the shown top-left corner sits at the stored top right.
            tx = rect.origin.x + (rect.size.height - py);
            ty = rect.origin.y + px;
        } else {
            tx = rect.origin.x + px;
            ty = rect.origin.y + py;
        }
        return Vec2(tx / float(texture->getPixelsWide()), ty / float(texture->getPixelsHigh()));
    }
};

} // namespace eng
