// The level path file: the page and the point of every level button on the world map,
// read once at start-up from "levels/gamelevel.path".
//
// File layout (binary, every field a 32-bit little-endian unsigned integer, no padding):
//   0        header word (kept, not interpreted)
//   4        record count N
//   8+16k    record k: level number, page (from 1), x, y (points, y downward from the
//            top of a 960-point page)
// The file holds at least 8 + 16·N bytes; bytes after the last record are ignored.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct GAMELEVELINFO {
    int level = 0;
    int page = 0;
    float x = 0.0f;
    float y = 0.0f;
};

class CGameLevelPathObj {
public:
    static CGameLevelPathObj m_instance;
    static CGameLevelPathObj& getInstance() { return m_instance; }

    // Reads the file, replacing whatever an earlier call read. False (and nothing loaded)
    // when the file cannot be read or is shorter than its record count says. A repeated
    // level number keeps its first record.
    bool init();
    // The same reading on bytes already in memory; name is used in the log line.
    bool initWithData(const std::vector<unsigned char>& data, const std::string& name);

    bool isLoaded() const { return m_loaded; }
    uint32_t getHeader() const { return m_header; }
    // Every level in ascending level order.
    const std::map<int, GAMELEVELINFO>& getLevelInfos() const { return m_levels; }
    // nullptr when the level has no record.
    const GAMELEVELINFO* getLevelInfo(int level) const;

    // Height of a level above the bottom of the map: (960 − y) + (page − 1) × 960.
    static float mapHeightOf(const GAMELEVELINFO& info);

    static constexpr const char* FILE_NAME = "levels/gamelevel.path";
    static constexpr float PAGE_HEIGHT = 960.0f;

private:
    uint32_t m_header = 0;
    bool m_loaded = false;
    std::map<int, GAMELEVELINFO> m_levels;
};
