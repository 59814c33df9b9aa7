/*
 * Turns a binary level file into a map from level number to button position. init() finds and
 * loads the bytes, initWithData() checks their size before parsing, and the lookups then read the
 * map. Both empty the map first, so a failed load leaves no levels, and pointers from
 * getLevelInfo() last only until the next load.
 */
#include "data/CGameLevelPathObj.h"

#include "base/Log.h"
#include "platform/FileUtils.h"

CGameLevelPathObj CGameLevelPathObj::m_instance;

namespace {

// Gives the same value on any host byte order: the bytes 01 02 00 00 make 1 + 2 * 256 = 513.
uint32_t readLE32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

constexpr size_t kHeaderSize = 8;
constexpr size_t kRecordSize = 16;

} // namespace

bool CGameLevelPathObj::init() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    std::string path = files.fullPathForFilename(FILE_NAME);
    std::vector<unsigned char> data;
    if (files.isFileExist(path)) data = files.getFileData(path);
    if (data.empty()) {
        m_levels.clear();
        m_loaded = false;
        eng::log("read file failed. %s \n", path.c_str());
        return false;
    }
    return initWithData(data, path);
}

bool CGameLevelPathObj::initWithData(const std::vector<unsigned char>& data, const std::string& name) {
    m_levels.clear();
    m_loaded = false;
    m_header = 0;
    if (data.size() < kHeaderSize) {
        eng::log("LEVELPATH: \"%s\" is damaged: %zu bytes, too short for its header", name.c_str(), data.size());
        return false;
    }
    uint32_t count = readLE32(data.data() + 4);
    // Computed in 64 bits because a count of 0x10000000 times 16 would wrap to 0 in 32 bits and
    // pass the check. Three records need 8 + 48 = 56 bytes.
    uint64_t needed = kHeaderSize + static_cast<uint64_t>(count) * kRecordSize;
    if (data.size() < needed) {
        eng::log("LEVELPATH: \"%s\" is damaged: %u records need %llu bytes, the file has %zu", name.c_str(), count,
                 static_cast<unsigned long long>(needed), data.size());
        return false;
    }
    m_header = readLE32(data.data());
    for (uint32_t k = 0; k < count; ++k) {
        const unsigned char* r = data.data() + kHeaderSize + kRecordSize * k;
        GAMELEVELINFO info;
        info.level = static_cast<int>(readLE32(r));
        info.page = static_cast<int>(readLE32(r + 4));
        info.x = static_cast<float>(readLE32(r + 8));
        info.y = static_cast<float>(readLE32(r + 12));
        m_levels.emplace(info.level, info);
    }
    m_loaded = true;
    return true;
}

const GAMELEVELINFO* CGameLevelPathObj::getLevelInfo(int level) const {
    auto it = m_levels.find(level);
    return it == m_levels.end() ? nullptr : &it->second;
}

float CGameLevelPathObj::mapHeightOf(const GAMELEVELINFO& info) {
    // For page 2 and y = 260 this gives 700 + 960 = 1660.
    return (PAGE_HEIGHT - info.y) + static_cast<float>(info.page - 1) * PAGE_HEIGHT;
}
