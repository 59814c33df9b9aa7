/*
 * Parses TMX text into a TMXMapInfo and answers lookups on the result. The two create functions
 * make an empty map object, let a TMXParser fill it in place, and pass both to finish, which
 * either hands the object out or logs the reason and drops it. The parser reads map attributes
 * first, then tile sets, then layers, because later steps take defaults from earlier ones. It ends
 * by sorting the tile sets and indexing tile properties by global id, which the lookups depend on.
 */
#include "tilemap/TMXMapInfo.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "tilemap/TMXDataDecoder.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace eng {

Rect TMXTilesetInfo::rectForGID(uint32_t gid) const {
    // Ids below the set and sets without a tile size give an empty rectangle; the subtraction
    // below would otherwise wrap around.
    if (gid < firstGid || tileSize.width <= 0 || tileSize.height <= 0)
        return {};
    uint32_t local = gid - firstGid;
    int perRow = columns;
    if (perRow <= 0) {
        // The last tile of a row has no spacing after it, so one spacing is added before dividing.
        // An image 137 wide with margin 1, spacing 1 and tiles of 16 gives 136 / 17 = 8 per row.
        // The minimum of 1 keeps the modulo and division below valid when the image width is
        // unknown.
        float usable = imageSize.width - 2 * margin + spacing;
        perRow = std::max(1, int(usable / (tileSize.width + spacing)));
    }
    // Continuing those numbers, local id 10 is column 2 of row 1, so x = 1 + 2 × 17 = 35 and y = 1
    // + 17 = 18.
    float x = float(margin) + float(local % uint32_t(perRow)) * (tileSize.width + float(spacing));
    float y = float(margin) + float(local / uint32_t(perRow)) * (tileSize.height + float(spacing));
    return Rect(x, y, tileSize.width, tileSize.height);
}

uint32_t TMXLayerInfo::gidAt(int col, int row) const {
    if (col < 0 || row < 0 || col >= width || row >= height)
        return 0;
    // Widened before multiplying, so the index can't overflow int. The size test then covers a
    // description whose cells were not filled.
    size_t index = size_t(row) * size_t(width) + size_t(col);
    return index < gids.size() ? gids[index] : 0;
}

uint32_t TMXLayerInfo::flagsAt(int col, int row) const {
    if (col < 0 || row < 0 || col >= width || row >= height)
        return 0;
    size_t index = size_t(row) * size_t(width) + size_t(col);
    // Undoes the shift made when the layer was parsed: a stored 0xA comes back as 0xA0000000, the
    // horizontal and diagonal bits of TMXTileFlags.
    return index < flags.size() ? uint32_t(flags[index]) << 28 : 0;
}

const TMXLayerInfo* TMXMapInfo::layerNamed(const std::string& name) const {
    for (const auto& layer : m_layers) {
        if (layer.name == name)
            return &layer;
    }
    return nullptr;
}

// Relies on the sets being sorted by first id, so the last match is the closest one. With sets
// starting at 1 and 101, id 100 belongs to the first and id 150 to the second.
const TMXTilesetInfo* TMXMapInfo::tilesetForGID(uint32_t gid) const {
    const TMXTilesetInfo* found = nullptr;
    for (const auto& set : m_tilesets) {
        if (set.firstGid <= gid)
            found = &set;
    }
    return gid == 0 ? nullptr : found;
}

// The pointer refers to an entry held by this object and is valid only as long as the object
// lives.
const TMXProperties* TMXMapInfo::propertiesForGID(uint32_t gid) const {
    auto it = m_gidProperties.find(gid);
    return it == m_gidProperties.end() ? nullptr : &it->second;
}

std::string TMXMapInfo::getProperty(const std::string& name) const {
    auto it = m_properties.find(name);
    return it == m_properties.end() ? std::string() : it->second;
}

// Reads one document into a TMXMapInfo; the first failure stops it with a reason.
class TMXParser {
  public:
    TMXParser(TMXMapInfo& map, const std::string& mapPath) : m_map(map) {
        size_t slash = mapPath.find_last_of('/');
        // The slash stays in the folder, so "maps/a.tmx" gives "maps/" and a bare file name gives
        // an empty folder; resolve can then simply join the two strings.
        m_mapDir = slash == std::string::npos ? std::string() : mapPath.substr(0, slash + 1);
    }

    // The XML document lives only during this call, so the values kept from it are copied into the
    // map's own strings and vectors.
    bool parse(const std::string& xml) {
        XMLDocument doc;
        if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
            return fail(std::string("malformed XML (") + doc.ErrorName() + ")");
        const XMLElement* root = doc.RootElement();
        if (!root || std::strcmp(root->Name(), "map") != 0)
            return fail("no <map> element");
        return parseMap(root);
    }

    const std::string& reason() const { return m_reason; }

  private:
    // Returns false so that a check can fail and leave in one statement. Only the first reason is
    // kept, so outer levels can pass a failure up without hiding its cause.
    bool fail(const std::string& reason) {
        if (m_reason.empty())
            m_reason = reason;
        return false;
    }

    static std::string attr(const XMLElement* e, const char* name) {
        const char* v = e->Attribute(name);
        return v ? v : "";
    }

    // An optional integer attribute: absent keeps the fallback, present must be a number.
    bool intAttr(const XMLElement* e, const char* name, int& out, int fallback, const std::string& where) {
        out = fallback;
        if (!e->Attribute(name))
            return true;
        if (e->QueryIntAttribute(name, &out) != tinyxml2::XML_SUCCESS)
            return fail(where + ": bad " + name);
        return true;
    }

    // Unlike intAttr, a missing attribute is a failure here, and so is zero or a negative number.
    // Callers can therefore use the value as a size or convert it to unsigned.
    bool requiredPositive(const XMLElement* e, const char* name, int& out, const std::string& where) {
        if (!e->Attribute(name))
            return fail(where + ": no " + name);
        if (e->QueryIntAttribute(name, &out) != tinyxml2::XML_SUCCESS || out <= 0)
            return fail(where + ": bad " + name);
        return true;
    }

    static void readProperties(const XMLElement* owner, TMXProperties& out) {
        const XMLElement* props = owner->FirstChildElement("properties");
        if (!props)
            return;
        for (const XMLElement* p = props->FirstChildElement("property"); p;
             p = p->NextSiblingElement("property")) {
            const char* name = p->Attribute("name");
            if (!name)
                continue;
            // Multi-line text values are stored as the element's text.
            const char* value = p->Attribute("value");
            if (!value)
                value = p->GetText();
            // emplace leaves an existing entry alone, so the first of two properties with the same
            // name wins. One with neither value nor text is stored as "".
            out.emplace(name, value ? value : "");
        }
    }

    // An empty path must stay empty: the layer takes an empty image source to mean there is no
    // image, and a folder put in front would turn it into a path to load.
    std::string resolve(const std::string& dir, const std::string& path) const {
        if (path.empty() || path[0] == '/')
            return path;
        return dir + path;
    }

    bool parseMap(const XMLElement* root) {
        std::string orientation = attr(root, "orientation");
        if (orientation != "orthogonal")
            return fail("orientation \"" + orientation + "\" is not supported");
        if (attr(root, "infinite") == "1")
            return fail("infinite maps are not supported");
        int tw = 0, th = 0;
        if (!requiredPositive(root, "width", m_map.m_width, "map") ||
            !requiredPositive(root, "height", m_map.m_height, "map") ||
            !requiredPositive(root, "tilewidth", tw, "map") ||
            !requiredPositive(root, "tileheight", th, "map"))
            return false;
        // The factors are positive by now and are widened before multiplying, so the product isn't
        // computed in int. A map of 2048 × 2048 cells is exactly at the limit and still accepted.
        if (size_t(m_map.m_width) * size_t(m_map.m_height) > TMXMapInfo::kMaxLayerCells)
            return fail("map too large");
        // Must be set before the tile sets are read, as they fall back to it for a missing tile
        // width or height.
        m_map.m_tileSize = Size(float(tw), float(th));
        if (root->Attribute("renderorder"))
            m_map.m_renderOrder = attr(root, "renderorder");
        readProperties(root, m_map.m_properties);

        // Tile sets are gathered in a pass of their own; other elements are passed over here, and
        // layers follow below.
        for (const XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (std::strcmp(e->Name(), "tileset") == 0 && !parseTileset(e))
                return false;
        }
        if (!parseLayers(root))
            return false;

        // tilesetForGID needs ascending first ids, whatever order the file has. Being stable, the
        // sort keeps sets with equal first ids in document order.
        std::stable_sort(
            m_map.m_tilesets.begin(), m_map.m_tilesets.end(),
            [](const TMXTilesetInfo& a, const TMXTilesetInfo& b) { return a.firstGid < b.firstGid; });
        for (const auto& set : m_map.m_tilesets) {
            for (const auto& [local, props] : set.tileProperties) {
                // Added in 64 bits because a local id may be any unsigned value and a 32-bit sum
                // could wrap. First id 101 and local id 5 give global id 106.
                uint64_t gid = uint64_t(set.firstGid) + local;
                // An id that reaches into the flag bits could never match a cell, since those bits
                // are removed from every cell's id.
                if (gid > ~TMXFlagsMask)
                    return fail("tile id out of range in tile set \"" + set.name + "\"");
                // If two sets cover the same global id, the later one overwrites the entry. In
                // sorted order that is the set with the greater first id, the one tilesetForGID
                // would also choose.
                m_map.m_gidProperties[uint32_t(gid)] = props;
            }
        }
        return true;
    }

    // The first id is taken from the map's element even for an external set, since it belongs to
    // the set's place in this map. The rest comes from either this element or the root of the
    // external file, through the same parseTilesetBody.
    bool parseTileset(const XMLElement* e) {
        TMXTilesetInfo set;
        int firstGid = 0;
        if (!requiredPositive(e, "firstgid", firstGid, "tile set"))
            return false;
        set.firstGid = uint32_t(firstGid);
        set.source = attr(e, "source");
        if (set.source.empty()) {
            if (!parseTilesetBody(e, m_mapDir, set))
                return false;
        } else {
            std::string path = resolve(m_mapDir, set.source);
            FileUtils& files = FileUtils::getInstance();
            if (!files.isFileExist(path))
                return fail("cannot read tile set \"" + set.source + "\"");
            std::string text = files.getStringFromFile(path);
            XMLDocument doc;
            if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
                return fail("tile set \"" + set.source + "\": malformed XML (" + doc.ErrorName() + ")");
            const XMLElement* root = doc.RootElement();
            if (!root || std::strcmp(root->Name(), "tileset") != 0)
                return fail("tile set \"" + set.source + "\": no <tileset> element");
            // A referenced file must hold the set itself, so loading goes one file deep and can't
            // run in circles.
            if (root->Attribute("source"))
                return fail("tile set \"" + set.source + "\" refers to another file");
            // The set's own paths (its image) are relative to the .tsx file's folder.
            size_t slash = path.find_last_of('/');
            std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
            if (!parseTilesetBody(root, dir, set))
                return false;
        }
        m_map.m_tilesets.push_back(std::move(set));
        return true;
    }

    // The attributes and children shared by embedded and external tile sets.
    bool parseTilesetBody(const XMLElement* e, const std::string& dir, TMXTilesetInfo& set) {
        set.name = attr(e, "name");
        std::string where = "tile set \"" + set.name + "\"";
        int tw = 0, th = 0;
        if (!intAttr(e, "tilewidth", tw, int(m_map.m_tileSize.width), where) ||
            !intAttr(e, "tileheight", th, int(m_map.m_tileSize.height), where) ||
            !intAttr(e, "spacing", set.spacing, 0, where) || !intAttr(e, "margin", set.margin, 0, where) ||
            !intAttr(e, "tilecount", set.tileCount, 0, where) ||
            !intAttr(e, "columns", set.columns, 0, where))
            return false;
        // Zero is let through on purpose-neutral terms: zero columns makes rectForGID work the
        // count out from the image width, and a zero tile size makes it return an empty rectangle.
        if (tw < 0 || th < 0 || set.spacing < 0 || set.margin < 0 || set.tileCount < 0 || set.columns < 0)
            return fail(where + ": negative size");
        set.tileSize = Size(float(tw), float(th));
        if (const XMLElement* image = e->FirstChildElement("image")) {
            set.imageSource = resolve(dir, attr(image, "source"));
            int iw = 0, ih = 0;
            if (!intAttr(image, "width", iw, 0, where) || !intAttr(image, "height", ih, 0, where))
                return false;
            // A negative image size counts as unknown, not as an error; rectForGID needs the width
            // only when the set gives no column count.
            set.imageSize = Size(float(std::max(iw, 0)), float(std::max(ih, 0)));
        }
        for (const XMLElement* t = e->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
            unsigned id = 0;
            if (t->QueryUnsignedAttribute("id", &id) != tinyxml2::XML_SUCCESS)
                return fail(where + ": tile without id");
            TMXProperties props;
            readProperties(t, props);
            // Tiles without properties get no entry, which is why propertiesForGID can answer
            // nullptr for them. If an id is repeated with properties, the last one replaces the
            // earlier.
            if (!props.empty())
                set.tileProperties[id] = std::move(props);
        }
        return true;
    }

    // Tile layers in document order, including those inside group layers.
    bool parseLayers(const XMLElement* parent) {
        for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (std::strcmp(e->Name(), "layer") == 0) {
                if (!parseLayer(e))
                    return false;
            } else if (std::strcmp(e->Name(), "group") == 0) {
                // Nested groups are flattened by recursion, so a layer's index in the map counts
                // tile layers in document order at whatever depth they stand.
                if (!parseLayers(e))
                    return false;
            }
        }
        return true;
    }

    bool parseLayer(const XMLElement* e) {
        TMXLayerInfo layer;
        layer.name = attr(e, "name");
        std::string where = "layer \"" + layer.name + "\"";
        if (!intAttr(e, "width", layer.width, m_map.m_width, where) ||
            !intAttr(e, "height", layer.height, m_map.m_height, where))
            return false;
        // Tested before the conversion to size_t below, where a negative size would turn into a
        // huge one.
        if (layer.width <= 0 || layer.height <= 0)
            return fail(where + ": bad size");
        size_t cells = size_t(layer.width) * size_t(layer.height);
        // The single-layer limit is checked first, so the sum in the second test stays small and
        // can't wrap. Four layers of the greatest size fill the total exactly. Both tests come
        // before memory is reserved for the cells.
        if (cells > TMXMapInfo::kMaxLayerCells || m_totalCells + cells > TMXMapInfo::kMaxTotalCells)
            return fail(where + ": too large");
        m_totalCells += cells;
        // Only an explicit "0" hides a layer; a missing attribute reads as "" and leaves it
        // visible.
        layer.visible = attr(e, "visible") != "0";
        float opacity = 1;
        if (e->Attribute("opacity") && e->QueryFloatAttribute("opacity", &opacity) != tinyxml2::XML_SUCCESS)
            return fail(where + ": bad opacity");
        // NaN has to be caught here because it would pass through the clamp unchanged and reach
        // the layer's rounding to a byte.
        if (!std::isfinite(opacity))
            return fail(where + ": bad opacity");
        layer.opacity = std::clamp(opacity, 0.0f, 1.0f);
        float ox = 0, oy = 0;
        // The results are ignored because the offset is optional: without the attribute the value
        // stays 0.
        e->QueryFloatAttribute("offsetx", &ox);
        e->QueryFloatAttribute("offsety", &oy);
        if (!std::isfinite(ox) || !std::isfinite(oy))
            return fail(where + ": bad offset");
        layer.offset = Vec2(ox, oy);
        readProperties(e, layer.properties);

        const XMLElement* data = e->FirstChildElement("data");
        if (!data)
            return fail(where + ": no data");
        std::vector<uint32_t> raw;
        std::string reason;
        // On success raw holds exactly one entry per cell, and the loop below indexes it without a
        // check of its own.
        if (!readData(data, cells, raw, reason))
            return fail(where + ": " + reason);
        layer.gids.resize(cells);
        layer.flags.resize(cells);
        for (size_t i = 0; i < cells; ++i) {
            // Splits the file's value in two: 0x80000005 becomes id 5 and flags 8, the horizontal
            // flip.
            layer.gids[i] = raw[i] & ~TMXFlagsMask;
            layer.flags[i] = uint8_t(raw[i] >> 28);
        }
        m_map.m_layers.push_back(std::move(layer));
        return true;
    }

    // Picks the reader by encoding: none means <tile> children, csv goes straight to ids, and
    // base64 goes through bytes, inflated first if compressed. Whichever path is taken, success
    // means exactly one raw value per cell, flag bits still included.
    static bool readData(const XMLElement* data, size_t cells, std::vector<uint32_t>& raw,
                         std::string& reason) {
        if (data->FirstChildElement("chunk")) {
            reason = "chunked (infinite) data is not supported";
            return false;
        }
        std::string encoding = attr(data, "encoding");
        std::string compression = attr(data, "compression");
        const char* textPtr = data->GetText();
        std::string text = textPtr ? textPtr : "";
        if (encoding.empty()) {
            if (!compression.empty()) {
                reason = "compression without encoding";
                return false;
            }
            raw.clear();
            for (const XMLElement* t = data->FirstChildElement("tile"); t;
                 t = t->NextSiblingElement("tile")) {
                // Tested before adding, so a list that is too long stops at the layer's size and
                // does not keep growing.
                if (raw.size() == cells) {
                    reason = "layer data longer than the layer";
                    return false;
                }
                unsigned gid = 0;
                // A <tile> without a gid is an empty cell and counts as 0; only a gid that is
                // present but unreadable fails.
                if (t->Attribute("gid") && t->QueryUnsignedAttribute("gid", &gid) != tinyxml2::XML_SUCCESS) {
                    reason = "bad tile id";
                    return false;
                }
                raw.push_back(gid);
            }
            if (raw.size() != cells) {
                reason = "layer data shorter than the layer";
                return false;
            }
            return true;
        }
        if (encoding == "csv") {
            if (!compression.empty()) {
                reason = "compressed CSV data";
                return false;
            }
            return TMXDataDecoder::gidsFromCsv(text, cells, raw, reason);
        }
        if (encoding != "base64") {
            reason = "unknown encoding \"" + encoding + "\"";
            return false;
        }
        std::vector<unsigned char> bytes;
        if (!TMXDataDecoder::decodeBase64(text, bytes, reason))
            return false;
        if (!compression.empty()) {
            TMXDataDecoder::Compression kind;
            if (compression == "zlib") {
                kind = TMXDataDecoder::Compression::Zlib;
            } else if (compression == "gzip") {
                kind = TMXDataDecoder::Compression::Gzip;
            } else {
                reason = "unsupported compression \"" + compression + "\"";
                return false;
            }
            std::vector<unsigned char> inflated;
            // Each cell takes 4 bytes, so a 10 × 10 layer must inflate to exactly 400. The cell
            // limit checked by parseLayer keeps this size at 16 MiB or less.
            if (!TMXDataDecoder::inflate(bytes, kind, cells * 4, inflated, reason))
                return false;
            bytes.swap(inflated);
        }
        // Compressed and plain base64 meet here. For plain data this is where the byte count is
        // first compared with the layer's size.
        return TMXDataDecoder::gidsFromBytes(bytes, cells, raw, reason);
    }

    TMXMapInfo& m_map;
    std::string m_mapDir;
    std::string m_reason;
    // Cells of the layers accepted so far, counted across groups; it is what kMaxTotalCells is
    // compared with.
    size_t m_totalCells = 0;
};

namespace {
// Settles ownership for both create functions: a failed map is released here, a good one goes to
// the autorelease pool, so a caller that keeps it must hold a reference of its own.
TMXMapInfo* finish(TMXMapInfo* info, bool ok, const std::string& name, const std::string& reason) {
    if (!ok) {
        log("TMX: \"%s\": %s", name.c_str(), reason.c_str());
        info->release();
        return nullptr;
    }
    info->autorelease();
    return info;
}
} // namespace

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& xml, const std::string& mapPath) {
    auto* info = new TMXMapInfo();
    info->m_filename = mapPath;
    TMXParser parser(*info, mapPath);
    bool ok = parser.parse(xml);
    return finish(info, ok, mapPath, parser.reason());
}

TMXMapInfo* TMXMapInfo::create(const std::string& file) {
    FileUtils& files = FileUtils::getInstance();
    if (file.empty() || !files.isFileExist(file)) {
        log("TMX: \"%s\": cannot open the file", file.c_str());
        return nullptr;
    }
    // The parser gets the full path so that external tile sets and images are looked up beside the
    // file actually found, while getFilename and the log keep the name the caller gave.
    std::string full = files.fullPathForFilename(file);
    std::string xml = files.getStringFromFile(full);
    auto* info = new TMXMapInfo();
    info->m_filename = file;
    TMXParser parser(*info, full);
    bool ok = parser.parse(xml);
    return finish(info, ok, file, parser.reason());
}

} // namespace eng
