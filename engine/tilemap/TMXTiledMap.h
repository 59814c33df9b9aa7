// A tile map as a node: one TMXLayer child per tile layer, in file order (z = the layer's
// index), named after the layer. Its content size is the map in points. The map's data
// (sizes, tile and map properties) come from its TMXMapInfo.
#pragma once

#include "base/RefPtr.h"
#include "scene/Node.h"
#include "tilemap/TMXLayer.h"
#include "tilemap/TMXMapInfo.h"

namespace eng {

class TMXTiledMap : public Node {
  public:
    // nullptr (and the reader's one log line) when the file cannot be used.
    static TMXTiledMap* create(const std::string& file);
    static TMXTiledMap* createWithMapInfo(TMXMapInfo* mapInfo);

    // In tiles.
    Size getMapSize() const { return m_mapInfo->getMapSize(); }
    // In pixels (points on screen).
    Size getTileSize() const { return m_mapInfo->getTileSize(); }
    TMXMapInfo* getMapInfo() const { return m_mapInfo.get(); }

    // The first layer child of that name, or nullptr.
    TMXLayer* layerNamed(const std::string& name) const;
    // The properties of a tile by global id; nullptr when it has none.
    const TMXProperties* propertiesForGID(int gid) const;
    const TMXProperties& getProperties() const { return m_mapInfo->getProperties(); }
    // "" when absent.
    std::string getProperty(const std::string& name) const { return m_mapInfo->getProperty(name); }

  private:
    explicit TMXTiledMap(TMXMapInfo* mapInfo) : m_mapInfo(mapInfo) {}
    bool init() override;

    RefPtr<TMXMapInfo> m_mapInfo;
};

} // namespace eng
