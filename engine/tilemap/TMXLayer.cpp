/*
 * Turns one layer of a parsed map into a drawable node. Creation checks the index and stores a
 * pointer to the layer's description, and init copies its size, name, visibility, opacity and
 * offset into the node. Each draw walks the cells, finds the tile set and its cached texture, and
 * sends one quad per visible tile. The queries by coordinate read the same description, so they
 * agree with what is drawn.
 */
#include "tilemap/TMXLayer.h"
#include "platform/TextureCache.h"
#include "render/Renderer.h"

#include <cmath>
#include <utility>

namespace eng {

TMXLayer* TMXLayer::create(TMXMapInfo* mapInfo, size_t layerIndex) {
    if (!mapInfo || layerIndex >= mapInfo->getLayers().size())
        return nullptr;
    // The layer keeps a pointer into the map's own vector and copies no cells, so that vector must
    // not change while a layer uses it.
    return initAndAutorelease(new TMXLayer(mapInfo, &mapInfo->getLayers()[layerIndex]));
}

bool TMXLayer::init() {
    Size tile = m_mapInfo->getTileSize();
    setContentSize(Size(float(m_info->width) * tile.width, float(m_info->height) * tile.height));
    setName(m_info->name);
    setVisible(m_info->visible);
    // The parser clamps opacity to 0..1, so the product fits a byte: 0.5 gives 127.5, which rounds
    // to 128.
    setOpacity(uint8_t(std::lround(m_info->opacity * 255)));
    // The editor's offset points down; ours up.
    setPosition(Vec2(m_info->offset.x, -m_info->offset.y));
    return true;
}

namespace {
// Tile coordinates must be whole cells; anything else is outside the layer.
bool cellOf(const Vec2& c, int& col, int& row) {
    // Written as a negated test so that NaN, which fails every comparison, is rejected too. The
    // upper bound keeps the casts to int within range.
    if (!(c.x >= 0 && c.y >= 0 && c.x < 1e9f && c.y < 1e9f))
        return false;
    col = int(c.x);
    row = int(c.y);
    // A fraction is lost in the cast and shows up here: 2.5 becomes 2, which differs from 2.5.
    return float(col) == c.x && float(row) == c.y;
}
} // namespace

int TMXLayer::tileGIDAt(const Vec2& tileCoordinate) const {
    int col, row;
    if (!cellOf(tileCoordinate, col, row))
        return 0;
    return int(m_info->gidAt(col, row));
}

uint32_t TMXLayer::tileFlagsAt(const Vec2& tileCoordinate) const {
    int col, row;
    if (!cellOf(tileCoordinate, col, row))
        return 0;
    return m_info->flagsAt(col, row);
}

Vec2 TMXLayer::positionAt(const Vec2& tileCoordinate) const {
    Size tile = m_mapInfo->getTileSize();
    // Flips rows counted from the top into heights from the bottom. With 10 rows of height 32, row
    // 0 lies at 288 and row 9 at 0.
    return Vec2(tileCoordinate.x * tile.width, (float(m_info->height) - 1 - tileCoordinate.y) * tile.height);
}

std::string TMXLayer::getProperty(const std::string& name) const {
    auto it = m_info->properties.find(name);
    return it == m_info->properties.end() ? std::string() : it->second;
}

Texture2D* TMXLayer::textureFor(const TMXTilesetInfo& set) {
    auto it = m_textures.find(set.firstGid);
    if (it != m_textures.end())
        return it->second.get();
    Texture2D* texture =
        set.imageSource.empty() ? nullptr : TextureCache::getInstance()->addImage(set.imageSource);
    // A failed load is stored as null as well, so the cache isn't asked again for every tile in
    // every frame.
    m_textures[set.firstGid] = texture;
    return texture;
}

void TMXLayer::draw(Renderer& renderer, const AffineTransform& worldTransform) {
    const Color3B& color = getDisplayedColor();
    Color4B tint(color.r, color.g, color.b, getDisplayedOpacity());
    for (int row = 0; row < m_info->height; ++row) {
        for (int col = 0; col < m_info->width; ++col) {
            uint32_t gid = m_info->gidAt(col, row);
            if (gid == 0)
                continue;
            const TMXTilesetInfo* set = m_mapInfo->tilesetForGID(gid);
            if (!set)
                continue;
            Texture2D* texture = textureFor(*set);
            // Skipping empty textures also keeps the divisions below from dividing by zero.
            if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0)
                continue;
            Rect rect = set->rectForGID(gid);
            float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
            float u0 = rect.getMinX() / tw, u1 = rect.getMaxX() / tw;
            float v0 = rect.getMinY() / th, v1 = rect.getMaxY() / th; // v0: the tile's top row
            // Corners top-left, top-right, bottom-left, bottom-right of the picture; a diagonal
            // flip comes first, then the horizontal and the vertical one.
            Vec2 tl(u0, v0), tr(u1, v0), bl(u0, v1), br(u1, v1);
            uint32_t flags = m_info->flagsAt(col, row);
            // The order matters. With the diagonal and horizontal bits set, the top-left corner
            // ends up with the picture's bottom-left and the top-right with its top-left, a
            // quarter turn clockwise.
            if (flags & TMXFlippedDiagonally)
                std::swap(tr, bl);
            if (flags & TMXFlippedHorizontally) {
                std::swap(tl, tr);
                std::swap(bl, br);
            }
            if (flags & TMXFlippedVertically) {
                std::swap(tl, bl);
                std::swap(tr, br);
            }
            Vec2 origin = positionAt(Vec2(float(col), float(row)));
            // The quad takes the tile set's size, not the map's, so a larger tile grows up and to
            // the right from its cell's lower-left corner.
            float w = set->tileSize.width, h = set->tileSize.height;
            QuadCommand command;
            command.texture = texture;
            command.transform = worldTransform;
            command.textureRect = rect;
            command.quad.bl = Vertex{origin, tint, bl};
            command.quad.br = Vertex{Vec2(origin.x + w, origin.y), tint, br};
            command.quad.tl = Vertex{Vec2(origin.x, origin.y + h), tint, tl};
            command.quad.tr = Vertex{Vec2(origin.x + w, origin.y + h), tint, tr};
            command.program = getShaderProgram();
            renderer.drawQuad(command);
        }
    }
}

} // namespace eng
