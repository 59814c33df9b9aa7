// Feeds arbitrary text to the sprite-sheet reader as a sheet beside the engine fixtures,
// then builds a sprite from every frame it accepted. Damaged sheets must add no frame;
// nothing may read out of bounds, leak or crash.
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrameCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string sheet = std::string(ZELVO_TEST_FIXTURES) + "/engine/fuzz.plist";
    std::string text(reinterpret_cast<const char*>(data), size);
    auto* cache = eng::SpriteFrameCache::getInstance();
    bool ok = cache->addSpriteFramesWithData(text, sheet);
    if (!ok && cache->getSpriteFrameCount() != 0) std::abort();
    if (ok) {
        // Every accepted frame lies inside its texture.
        for (const char* name : {"a.png", "white.png", "trimmed.png", "green_rot.png"}) {
            if (eng::SpriteFrame* frame = cache->spriteFrameByName(name)) {
                eng::Rect r = frame->getRectInTexture();
                if (r.getMaxX() > float(frame->getTexture()->getPixelsWide()) ||
                    r.getMaxY() > float(frame->getTexture()->getPixelsHigh()))
                    std::abort();
                eng::Sprite::createWithSpriteFrame(frame)->getQuad();
            }
        }
    }
    cache->removeSpriteFrames();
    eng::AutoreleasePool::current().clear();
    return 0;
}
