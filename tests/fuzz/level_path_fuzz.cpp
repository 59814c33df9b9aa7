// Fuzzes the level path reader with arbitrary file bytes.
#include "FuzzAssets.h"

#include "data/CGameLevelPathObj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzassets::write("levels/gamelevel.path", data, size, false);
    CGameLevelPathObj& path = CGameLevelPathObj::m_instance;
    bool loaded = path.init();
    fuzzassets::check(loaded == path.isLoaded(), "result matches the loaded flag");
    if (!loaded) {
        // The instance is shared by all inputs, so this also catches entries left over from an
        // earlier accepted file.
        fuzzassets::check(path.getLevelInfos().empty(), "nothing kept from a refused file");
        return 0;
    }
    // Little-endian record count: bytes 2, 1, 0, 0 give 258. Reading it relies on init having
    // refused files shorter than the 8-byte header.
    uint32_t count = static_cast<uint32_t>(data[4]) | static_cast<uint32_t>(data[5]) << 8 |
                     static_cast<uint32_t>(data[6]) << 16 | static_cast<uint32_t>(data[7]) << 24;
    // Widened to 64 bits because 16 times a count of 0x10000000 would wrap to 0.
    fuzzassets::check(8 + 16 * static_cast<uint64_t>(count) <= size, "only complete files load");
    fuzzassets::check(path.getLevelInfos().size() <= count, "at most one entry per record");
    for (const auto& entry : path.getLevelInfos()) {
        fuzzassets::check(entry.first == entry.second.level, "record kept under its own level");
    }
    return 0;
}
