// Feeds arbitrary bytes to the TMX reader as a map beside the TMX fixtures (so external
// tile sets named by a mutated map resolve against real files). The reader must refuse
// every damaged map with its log line and never read out of bounds, leak or crash.
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "tilemap/TMXMapInfo.h"
#include "tilemap/TMXTiledMap.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string mapPath = std::string(ZELVO_TEST_FIXTURES) + "/tmx/fuzz.tmx";
    std::string xml(reinterpret_cast<const char*>(data), size);
    if (eng::TMXMapInfo* info = eng::TMXMapInfo::createWithXML(xml, mapPath)) {
        // Walk everything a caller may ask for.
        eng::TMXTiledMap* map = eng::TMXTiledMap::createWithMapInfo(info);
        for (const auto& layer : info->getLayers()) {
            eng::TMXLayer* node = map ? map->layerNamed(layer.name) : nullptr;
            for (int row = -1; row <= layer.height; ++row) {
                for (int col = -1; col <= layer.width; ++col) {
                    uint32_t gid = layer.gidAt(col, row);
                    info->propertiesForGID(gid);
                    if (const eng::TMXTilesetInfo* set = info->tilesetForGID(gid))
                        set->rectForGID(gid);
                    if (node)
                        node->tileGIDAt(eng::Vec2(float(col), float(row)));
                }
            }
        }
    }
    eng::AutoreleasePool::current().clear();
    return 0;
}
