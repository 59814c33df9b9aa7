/*
 * Layers a photo at z-order 0 under a frame at 1, so the photo can arrive later and still be drawn
 * beneath the frame.
 */
#include "scene/AvatarNode.h"

#include "scene/Sprite.h"

AvatarNode* AvatarNode::create() {
    return initAndAutorelease(new AvatarNode());
}

bool AvatarNode::init() {
    // A frame image that can't be loaded is left out, and init still succeeds.
    if (eng::Sprite* frame = eng::Sprite::create(FRAME_IMAGE)) {
        frame->setPosition(eng::Vec2(0, -5));
        addChild(frame, 1);
    }
    return true;
}

void AvatarNode::showPhoto(const std::string& path) {
    if (path.empty())
        return;
    if (eng::Sprite* photo = eng::Sprite::create(path)) {
        photo->setScale(0.6f);
        addChild(photo, 0);
    }
}
