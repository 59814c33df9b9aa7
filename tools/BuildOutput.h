// Shared by the build-time tools: writes a generated file beside its target and renames it
// into place, so a failed run never leaves half a file for the build to take as done.
// Errors are printed to stderr as "<tool>: cannot write ..." and give false.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

inline bool writeBuildOutput(const char* tool, const std::string& output, const char* data, std::size_t size) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(output);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    fs::path temporary = target;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(size));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write \"%s\"\n", tool, temporary.c_str());
            return false;
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot write \"%s\": %s\n", tool, output.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}
