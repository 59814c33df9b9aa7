// A tile map as the Tiled editor saves it (TMX), read into plain data: the map's size and
// tile size, its layers by name with the global tile id of every cell, its tile sets
// (embedded, or external .tsx files found relative to the map) with their per-tile
// properties, and the map's own properties.
//
// Layer data may be CSV, base64, base64 + zlib, base64 + gzip or plain <tile> elements.
// Tile ids keep only the id: the flip and rotation bits are kept apart. Cell (col, row) has
// row 0 at the top, as in the editor.
//
// A file that cannot be used (unreadable, malformed or truncated XML, a layer whose data
// does not match its size, bad base64, bad compressed data, a tile set that cannot be read,
// an orientation other than orthogonal, an infinite map) gives nullptr and one log line
// "TMX: ..." naming the file.
#pragma once

#include "base/Ref.h"
#include "base/Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eng {

using TMXProperties = std::map<std::string, std::string>;

// The flag bits of a cell's id in the file; the remaining bits are the global id.
enum TMXTileFlags : uint32_t {
    TMXFlippedHorizontally = 0x80000000u,
    TMXFlippedVertically = 0x40000000u,
    TMXFlippedDiagonally = 0x20000000u,
    TMXRotatedHexagonal120 = 0x10000000u,
    TMXFlagsMask = 0xF0000000u,
};

struct TMXTilesetInfo {
    std::string name;
    uint32_t firstGid = 0;
    Size tileSize;
    int spacing = 0;
    int margin = 0;
    int tileCount = 0;
    int columns = 0;
    std::string source;      // the .tsx file of an external set as the map names it; empty when embedded
    std::string imageSource; // the image, resolved against the folder of the file that names it
    Size imageSize;
    std::map<uint32_t, TMXProperties> tileProperties; // by local id

    // The part of the image that shows a global id of this set.
    Rect rectForGID(uint32_t gid) const;
};

struct TMXLayerInfo {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> gids; // row by row from the top, flag bits removed
    std::vector<uint8_t> flags; // the flag bits of each cell, shifted down by 28
    TMXProperties properties;
    bool visible = true;
    float opacity = 1;
    Vec2 offset;

    // The global id at a cell; 0 (no tile) outside the layer.
    uint32_t gidAt(int col, int row) const;
    // The flag bits (TMXTileFlags) at a cell; 0 outside the layer.
    uint32_t flagsAt(int col, int row) const;
};

class TMXMapInfo : public Ref {
  public:
    enum class Orientation { Orthogonal };

    // Reads a map file (found through the asset search paths).
    static TMXMapInfo* create(const std::string& file);
    // Reads a map from its text; mapPath names it in messages and locates external tile sets.
    static TMXMapInfo* createWithXML(const std::string& xml, const std::string& mapPath);

    const std::string& getFilename() const { return m_filename; }
    // In tiles.
    Size getMapSize() const { return Size(float(m_width), float(m_height)); }
    int getMapWidth() const { return m_width; }
    int getMapHeight() const { return m_height; }
    // In pixels.
    Size getTileSize() const { return m_tileSize; }
    Orientation getOrientation() const { return m_orientation; }
    const std::string& getRenderOrder() const { return m_renderOrder; }

    const std::vector<TMXLayerInfo>& getLayers() const { return m_layers; }
    // The first layer of that name, or nullptr.
    const TMXLayerInfo* layerNamed(const std::string& name) const;

    const std::vector<TMXTilesetInfo>& getTilesets() const { return m_tilesets; }
    // The set a global id belongs to (the one with the greatest first id not above it), or nullptr.
    const TMXTilesetInfo* tilesetForGID(uint32_t gid) const;
    // The properties of a tile by global id (first id of its set + local id); nullptr if it has none.
    const TMXProperties* propertiesForGID(uint32_t gid) const;

    const TMXProperties& getProperties() const { return m_properties; }
    // "" when absent.
    std::string getProperty(const std::string& name) const;

    // Limits against damaged or hostile files: cells of one layer, and of all layers together.
    static constexpr size_t kMaxLayerCells = size_t(1) << 22;
    static constexpr size_t kMaxTotalCells = size_t(1) << 24;

  private:
    TMXMapInfo() = default;
    friend class TMXParser;

    std::string m_filename;
    int m_width = 0;
    int m_height = 0;
    Size m_tileSize;
    Orientation m_orientation = Orientation::Orthogonal;
    std::string m_renderOrder = "right-down";
    std::vector<TMXLayerInfo> m_layers;
    std::vector<TMXTilesetInfo> m_tilesets;            // ascending first ids
    std::map<uint32_t, TMXProperties> m_gidProperties; // every tile with properties, by global id
    TMXProperties m_properties;
};

} // namespace eng
