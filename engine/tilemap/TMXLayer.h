// One tile layer of a tile map as a node. Its content size is the layer in points (one
// pixel of the map's tile size per point); tile (col, row) has row 0 at the top, so its
// lower-left corner is at (col × tile width, (rows − 1 − row) × tile height).
// Drawing shows each tile from its tile set's image (found through the texture cache); a
// set whose image cannot be loaded draws nothing.
#pragma once

#include "base/RefPtr.h"
#include "platform/Texture2D.h"
#include "scene/Node.h"
#include "tilemap/TMXMapInfo.h"

#include <map>

namespace eng {

class TMXLayer : public Node {
  public:
    // The layer of a map description by index; nullptr when there is none.
    static TMXLayer* create(TMXMapInfo* mapInfo, size_t layerIndex);

    const std::string& getLayerName() const { return m_info->name; }
    // In tiles.
    Size getLayerSize() const { return Size(float(m_info->width), float(m_info->height)); }
    Size getMapTileSize() const { return m_mapInfo->getTileSize(); }

    // The global id (flag bits removed) at (col, row); 0 for no tile or a cell outside the layer.
    int tileGIDAt(const Vec2& tileCoordinate) const;
    // The flip and rotation bits (TMXTileFlags) at (col, row).
    uint32_t tileFlagsAt(const Vec2& tileCoordinate) const;
    // The lower-left corner of a tile in the layer's space.
    Vec2 positionAt(const Vec2& tileCoordinate) const;

    const TMXProperties& getProperties() const { return m_info->properties; }
    std::string getProperty(const std::string& name) const;
    const TMXLayerInfo& getLayerInfo() const { return *m_info; }

    void draw(Renderer& renderer, const AffineTransform& worldTransform) override;

  private:
    TMXLayer(TMXMapInfo* mapInfo, const TMXLayerInfo* info) : m_mapInfo(mapInfo), m_info(info) {}
    bool init() override;
    Texture2D* textureFor(const TMXTilesetInfo& set);

    RefPtr<TMXMapInfo> m_mapInfo; // keeps m_info alive
    const TMXLayerInfo* m_info;
    std::map<uint32_t, RefPtr<Texture2D>> m_textures; // by the set's first id; null: no image
};

} // namespace eng
