// A level opens with the announcement of its targets, a modal pop-up that takes every touch
// until its animation ends. Tests that play a level through touches wait it out here, by
// stepping the director, before their first touch.
#pragma once

#include "scene/LevelTargetPopLayer.h"

#include "director/Director.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace testsupport {

// True while the target announcement is somewhere in the subtree of node.
inline bool isAnnouncingTargets(const eng::Node* node) {
    if (!node)
        return false;
    if (dynamic_cast<const LevelTargetPopLayer*>(node))
        return true;
    for (const auto& child : node->getChildren())
        if (isAnnouncingTargets(child.get()))
            return true;
    return false;
}

// Steps the director by `frame` seconds until the announcement has left `root` (the running
// scene when root is null); the frames stepped (0 when there was none), or -1 when it is
// still there after `limit` seconds.
inline int waitForLevelTargets(const eng::Node* root = nullptr, float frame = 1.0f / 60, float limit = 10.0f) {
    eng::Director* director = eng::Director::getInstance();
    int frames = 0;
    while (isAnnouncingTargets(root ? root : director->getRunningScene())) {
        if (frames * frame > limit)
            return -1;
        director->step(frame);
        ++frames;
    }
    return frames;
}

} // namespace testsupport
