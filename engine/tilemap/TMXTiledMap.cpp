/*
 * Builds the node for a whole map by creating one TMXLayer child per layer of the parsed
 * description, then finds layers and tile properties by name or id.
 */
#include "tilemap/TMXTiledMap.h"

namespace eng {

TMXTiledMap* TMXTiledMap::create(const std::string& file) {
    TMXMapInfo* info = TMXMapInfo::create(file);
    return info ? createWithMapInfo(info) : nullptr;
}

TMXTiledMap* TMXTiledMap::createWithMapInfo(TMXMapInfo* mapInfo) {
    if (!mapInfo)
        return nullptr;
    return initAndAutorelease(new TMXTiledMap(mapInfo));
}

bool TMXTiledMap::init() {
    Size tile = m_mapInfo->getTileSize();
    setContentSize(
        Size(float(m_mapInfo->getMapWidth()) * tile.width, float(m_mapInfo->getMapHeight()) * tile.height));
    for (size_t i = 0; i < m_mapInfo->getLayers().size(); ++i) {
        TMXLayer* layer = TMXLayer::create(m_mapInfo, i);
        if (!layer)
            return false;
        // The layer's index is its z-order, so later layers in the file are drawn over earlier
        // ones.
        addChild(layer, int(i));
    }
    return true;
}

TMXLayer* TMXTiledMap::layerNamed(const std::string& name) const {
    for (const auto& child : getChildren()) {
        // Children of other types may be added to the map, so those are skipped; the first layer
        // with the name wins.
        auto* layer = dynamic_cast<TMXLayer*>(child.get());
        if (layer && layer->getLayerName() == name)
            return layer;
    }
    return nullptr;
}

const TMXProperties* TMXTiledMap::propertiesForGID(int gid) const {
    // Negative ids are stopped before the cast, which would turn them into large unsigned ones.
    return gid <= 0 ? nullptr : m_mapInfo->propertiesForGID(uint32_t(gid));
}

} // namespace eng
