// A throw-away asset folder for the data tests: files written into it (plain or
// encrypted with the data-file key, as the build tools write them) are found through the
// engine's file search paths, which are restored when the folder goes away.
#pragma once

#include "ZelvoConfig.h"
#include "platform/FileUtils.h"
#include "utils/Rc4.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace datatest {

class TempAssets {
public:
    TempAssets() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-data-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        EXPECT_NE(made, nullptr);
        m_root = made ? made : "";
        m_previous = eng::FileUtils::getInstance().getSearchPaths();
        eng::FileUtils::getInstance().setSearchPaths({m_root});
    }
    ~TempAssets() {
        eng::FileUtils::getInstance().setSearchPaths(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::string& root() const { return m_root; }
    std::string path(const std::string& name) const { return m_root + "/" + name; }

    void writePlain(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Encrypted with the data-file key, as the table tool ships it.
    void writeEncrypted(const std::string& name, const std::string& plain) const {
        std::vector<unsigned char> bytes(plain.begin(), plain.end());
        zelvo::rc4Crypt(ZELVO_DATA_FILE_KEY, bytes);
        writePlain(name, std::string(bytes.begin(), bytes.end()));
    }

private:
    std::string m_root;
    std::vector<std::string> m_previous;
};

} // namespace datatest
