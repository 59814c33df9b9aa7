/*
 * Sizes a new scene to the director's window size when it is initialised.
 */
#include "scene/Scene.h"

#include "director/Director.h"

namespace eng {

Scene* Scene::create() { return initAndAutorelease(new Scene()); }

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace eng
