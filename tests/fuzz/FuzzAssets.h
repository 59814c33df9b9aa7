// Shared by the data-file fuzz targets: a private asset folder in which each input is
// written as the file a reader opens, so the readers run exactly as in the game.
#pragma once

#include "ZelvoConfig.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "utils/Rc4.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzassets {

inline const std::string& root() {
    // Held in a buffer that outlives static destructors, for the clean-up at exit.
    static char folder[512];
    static const std::string dir = [] {
        std::string base =
            std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
        std::string d = base + "/zelvo-fuzz-" + std::to_string(getpid());
        std::snprintf(folder, sizeof(folder), "%s", d.c_str());
        std::filesystem::create_directories(d + "/decode");
        std::filesystem::create_directories(d + "/levels");
        eng::FileUtils::getInstance().setSearchPaths({d});
        eng::setLogQuiet(true);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return d;
    }();
    return dir;
}

inline void write(const std::string& name, const uint8_t* data, size_t size, bool encrypt) {
    std::vector<unsigned char> bytes(data, data + size);
    if (encrypt) zelvo::rc4Crypt(ZELVO_DATA_FILE_KEY, bytes);
    std::ofstream out(root() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A broken invariant is a finding.
inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

} // namespace fuzzassets
