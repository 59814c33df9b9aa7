// Reads a tile map (the file named on the command line, or a small built-in level) and
// prints its layers as grids of tile ids, the tile types and the map's properties.
// Headless; exits 0 when the map could be read, 1 otherwise.
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "tilemap/TMXTiledMap.h"

#include <cstdio>

using namespace eng;

namespace {
// A 4 x 3 level with one tileset and two layers, one stored as CSV and one as compressed base64.
// Because firstgid is 1, a cell value of 1 means tile id 0, whose type property is "blank", and 2
// means tile id 1, whose type is "random".
const char* const kBuiltIn = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" width="4" height="3" tilewidth="128" tileheight="128" infinite="0" nextlayerid="3" nextobjectid="1">
 <properties>
  <property name="chance" value="element1:20, element2:20"/>
 </properties>
 <tileset firstgid="1" name="tiles" tilewidth="128" tileheight="128" tilecount="4" columns="2">
  <image source="tiles.png" width="256" height="256"/>
  <tile id="0">
   <properties>
    <property name="type" value="blank"/>
   </properties>
  </tile>
  <tile id="1">
   <properties>
    <property name="type" value="random"/>
   </properties>
  </tile>
 </tileset>
 <layer id="1" name="meta" width="4" height="3">
  <data encoding="csv">
1,0,0,1,
0,0,0,0,
1,0,0,1
</data>
 </layer>
 <layer id="2" name="element" width="4" height="3">
  <data encoding="base64" compression="zlib">
   eJxjYGBgYIJiBiQ2NjEQAAAB0AAR
  </data>
 </layer>
</map>
)";
} // namespace

int main(int argc, char** argv) {
    // Both factories give a null info on failure, and that is the one case that returns 1. With no
    // argument the built-in text is parsed under the name "built-in.tmx", which is then printed as
    // the file name.
    RefPtr<TMXMapInfo> info =
        argc > 1 ? TMXMapInfo::create(argv[1]) : TMXMapInfo::createWithXML(kBuiltIn, "built-in.tmx");
    if (!info)
        return 1;
    RefPtr<TMXTiledMap> map = TMXTiledMap::createWithMapInfo(info);
    std::printf("%s: %.0f x %.0f tiles of %.0f x %.0f\n", info->getFilename().c_str(),
                map->getMapSize().width, map->getMapSize().height, map->getTileSize().width,
                map->getTileSize().height);
    for (const auto& layerInfo : info->getLayers()) {
        // The parsed layer info supplies the name and the size, while the map's own layer of the
        // same name supplies the cells.
        TMXLayer* layer = map->layerNamed(layerInfo.name);
        std::printf("layer \"%s\":\n", layerInfo.name.c_str());
        for (int row = 0; row < layerInfo.height; ++row) {
            std::printf(" ");
            for (int col = 0; col < layerInfo.width; ++col) {
                // The column is x and the row is y, so row 0 is printed first and the grid reads
                // as the CSV text does.
                int gid = layer->tileGIDAt(Vec2(float(col), float(row)));
                const TMXProperties* props = map->propertiesForGID(gid);
                // Without properties there is no map to search, so type is a default iterator that
                // must not be compared with anything. The print below therefore tests props before
                // it looks at type, and prints "-" for a tile with no properties or no type.
                auto type = props ? props->find("type") : TMXProperties::const_iterator();
                std::printf(" %3d:%-10s", gid, props && type != props->end() ? type->second.c_str() : "-");
            }
            std::printf("\n");
        }
    }
    for (const auto& [name, value] : map->getProperties())
        std::printf("property %s = \"%s\"\n", name.c_str(), value.c_str());
    // Both references are dropped before the pool is cleared, so that objects the pool also holds
    // can be freed by that clear, while main is still running.
    map = nullptr;
    info = nullptr;
    AutoreleasePool::current().clear();
    return 0;
}
