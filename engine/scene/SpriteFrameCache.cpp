/*
 * Loads JSON sprite sheets into a map of frames by name and hands the frames out. A sheet goes
 * through in two passes: each entry is first checked and parsed into a ParsedFrame, and only when
 * all have passed are the frames made and stored. m_frames owns the frames, while m_sheets records
 * which names came from which sheet. An entry in m_sheets also marks the sheet as loaded, so it
 * must not be made before parsing has succeeded.
 */
#include "scene/SpriteFrameCache.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/TextureCache.h"

#include <json/json.h>

#include <memory>
#include <sstream>
#include <vector>

namespace eng {

namespace {

// Keeps the final slash, so an image name can be appended directly: "ui/main.json" gives "ui/".
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Demands exactly count numbers. On failure out may be partly written, so callers must give up on
// the entry.
bool readNumbers(const Json::Value& v, size_t count, float* out) {
    if (!v.isArray() || v.size() != count) return false;
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        if (!v[i].isNumeric()) return false;
        out[i] = v[i].asFloat();
    }
    return true;
}

struct ParsedFrame {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

// Checks one frame entry; on failure sets `why`.
bool parseFrame(const std::string& name, const Json::Value& v, const Texture2D& texture, ParsedFrame& out,
                std::string& why) {
    if (!v.isObject()) {
        why = "frame \"" + name + "\" is not an object";
        return false;
    }
    float r[4];
    // The numbers are tested only after readNumbers has succeeded, since r is uninitialised until
    // then.
    if (!readNumbers(v["rect"], 4, r) || r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0) {
        why = "frame \"" + name + "\" needs \"rect\": [x, y, width, height] with a positive size";
        return false;
    }
    out.name = name;
    out.rect = Rect(r[0], r[1], r[2], r[3]);
    if (v.isMember("rotated") && !v["rotated"].isBool()) {
        why = "frame \"" + name + "\" has a \"rotated\" that is not true or false";
        return false;
    }
    out.rotated = v.get("rotated", false).asBool();
    // The rectangle gives the size as shown, so a rotated frame is checked with width and height
    // swapped. [10, 20, 30, 40] rotated covers 40 x 30 pixels and reaches (50, 50); unrotated it
    // reaches (40, 60).
    float w = out.rotated ? r[3] : r[2], h = out.rotated ? r[2] : r[3];
    if (r[0] + w > float(texture.getPixelsWide()) || r[1] + h > float(texture.getPixelsHigh())) {
        why = "frame \"" + name + "\" reaches outside its image";
        return false;
    }
    float o[2] = {0, 0};
    if (v.isMember("offset") && !readNumbers(v["offset"], 2, o)) {
        why = "frame \"" + name + "\" has a bad \"offset\"";
        return false;
    }
    out.offset = Vec2(o[0], o[1]);
    // Without "originalSize" the rectangle's own size stands, meaning nothing was trimmed.
    float s[2] = {r[2], r[3]};
    if (v.isMember("originalSize") && (!readNumbers(v["originalSize"], 2, s) || s[0] < r[2] || s[1] < r[3])) {
        why = "frame \"" + name + "\" has a bad \"originalSize\" (smaller than its rect?)";
        return false;
    }
    out.originalSize = Size(s[0], s[1]);
    return true;
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache m_instance;
    return &m_instance;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheetFile) {
    FileUtils& files = FileUtils::getInstance();
    std::string fullPath = files.fullPathForFilename(sheetFile);
    // The key is the full path, so different names that resolve to one file count as the same
    // sheet.
    if (m_sheets.count(fullPath)) return true;
    if (!files.isFileExist(fullPath)) {
        log("SPRITESHEET: cannot open \"%s\"", sheetFile.c_str());
        return false;
    }
    return addSpriteFramesWithData(files.getStringFromFile(fullPath), fullPath);
}

// Called directly, this does not ask whether the sheet is loaded: a path seen before is parsed
// again, frames of the same name are replaced and new names join its set.
bool SpriteFrameCache::addSpriteFramesWithData(const std::string& text, const std::string& sheetPath) {
    FileUtils& files = FileUtils::getInstance();
    const std::string& fullPath = sheetPath;
    const char* sheetName = sheetPath.c_str();
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject()) {
        log("SPRITESHEET: \"%s\" is not a JSON object", sheetName);
        return false;
    }
    // A missing member reads as JSON null, which the type checks below turn down.
    const Json::Value& image = root["image"];
    const Json::Value& frames = root["frames"];
    if (!image.isString() || image.asString().empty() || !frames.isObject()) {
        log("SPRITESHEET: \"%s\" needs \"image\" (a file name) and \"frames\" (an object)", sheetName);
        return false;
    }
    // The picture sits beside the sheet, or else anywhere on the search paths.
    std::string imageName = image.asString();
    std::string besides = folderOf(fullPath) + imageName;
    Texture2D* texture = TextureCache::getInstance()->addImage(files.isFileExist(besides) ? besides : imageName);
    if (!texture) {
        log("SPRITESHEET: \"%s\" names an image that cannot be read: \"%s\"", sheetName, imageName.c_str());
        return false;
    }
    // Nothing is stored while parsing, so one bad entry returns with m_frames and m_sheets
    // unchanged, though the image has already been loaded through the texture cache.
    std::vector<ParsedFrame> parsed;
    for (const auto& name : frames.getMemberNames()) {
        ParsedFrame f;
        std::string why;
        if (!parseFrame(name, frames[name], *texture, f, why)) {
            log("SPRITESHEET: \"%s\": %s", sheetName, why.c_str());
            return false;
        }
        parsed.push_back(f);
    }
    auto& names = m_sheets[fullPath];
    for (const auto& f : parsed) {
        auto* frame = new SpriteFrame();
        frame->m_texture = texture;
        frame->m_rect = f.rect;
        frame->m_rotated = f.rotated;
        frame->m_offset = f.offset;
        frame->m_originalSize = f.originalSize;
        // A name already in the map, even from another sheet, now leads to this frame.
        m_frames[f.name] = frame;
        // The map's RefPtr holds its own reference, so the one from new is given up here.
        // Releasing before the assignment would destroy the frame.
        frame->release();
        names.insert(f.name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // A null frame or an empty name is ignored without a log line.
    if (frame && !name.empty()) m_frames[name] = frame;
}

// The pointer is borrowed: a caller that keeps it past the frame's removal or replacement needs a
// reference of its own.
SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { m_frames.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheetFile) {
    auto it = m_sheets.find(FileUtils::getInstance().fullPathForFilename(sheetFile));
    if (it == m_sheets.end()) return;
    for (const auto& name : it->second) m_frames.erase(name);
    // Dropping the sheet's entry is what lets addSpriteFramesWithFile read the file again.
    m_sheets.erase(it);
}

// Both maps are cleared together; with m_sheets left filled, loading a sheet again would return
// true and add nothing.
void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
    m_sheets.clear();
}

} // namespace eng
