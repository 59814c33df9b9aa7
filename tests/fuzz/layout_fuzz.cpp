// Feeds arbitrary bytes to the layout reader as a layout file whose included files and
// pictures resolve against the layout fixtures. The reader must refuse every damaged file
// with its one log line and never read out of bounds, leak or crash; a file it accepts is
// then shown, touched and animated through every sequence.
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "director/Director.h"
#include "input/TouchDispatcher.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "platform/FileUtils.h"
#include "platform/TextureCache.h"
#include "scene/BMFontConfiguration.h"
#include "scene/Scene.h"
#include "scene/SpriteFrameCache.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogQuiet(true);
    eng::FileUtils::getInstance().addSearchPath(std::string(ZELVO_TEST_FIXTURES) + "/layout/", true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Director* director = eng::Director::getInstance();
    {
        std::string text(reinterpret_cast<const char*>(data), size);
        eng::RefPtr<eng::LayoutReader> reader = eng::LayoutReader::create(eng::NodeLoaderLibrary::create());
        eng::RefPtr<eng::Node> root = reader->readNodeGraphFromString(text, "fuzz.ccbi");
        if (root) {
            eng::Scene* scene = eng::Scene::create();
            director->runWithScene(scene);
            scene->addChild(root.get());
            eng::TouchDispatcher* touches = eng::TouchDispatcher::getInstance();
            touches->touchBegan(1, eng::Vec2(100, 100));
            touches->touchEnded(1, eng::Vec2(100, 100));
            eng::AnimationManager* manager = reader->getAnimationManager();
            for (const std::string& name : manager->getSequenceNames()) {
                manager->runAnimationsForSequenceNamed(name);
                for (int i = 0; i < 3; ++i)
                    director->step(0.25f);
            }
        }
    }
    director->reset();
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    eng::BMFontConfiguration::purgeCache();
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::AutoreleasePool::current().clear();
    return 0;
}
