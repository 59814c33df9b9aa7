// A face on the world map: the frame "newUI/xuanguan_03.png" at (0, -5) over the player's
// (or a friend's) photo once it is known.
#pragma once

#include "scene/Node.h"

#include <string>

class AvatarNode : public eng::Node {
  public:
    static AvatarNode* create();
    // Adds a sprite of the picture at that path, scaled to 0.6, under the frame; an empty
    // path does nothing. Each call adds one more sprite.
    void showPhoto(const std::string& path);

    static constexpr const char* FRAME_IMAGE = "newUI/xuanguan_03.png";

  protected:
    AvatarNode() = default;
    bool init() override;
};
