/*
 * Turns asset names into paths by trying the search folders in order, and reads and writes whole
 * files. Lookups pass through fullPathForFilename, which remembers what it found; with assets
 * fixed, misses and existence answers are remembered too. Changing the search paths or the fixed
 * flag empties these caches. The mutex covers only the caches, so set paths and flag before other
 * threads look names up.
 */
#include "platform/FileUtils.h"
#include "base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace eng {

FileUtils& FileUtils::getInstance() {
    static FileUtils m_instance;
    return m_instance;
}

// Lets folder and name be joined by plain concatenation. An empty path stays empty: turning it
// into "/" would make the working directory the root.
static std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    m_searchPaths.clear();
    for (const auto& p : paths) m_searchPaths.push_back(withSlash(p));
    purgeCachedEntries();
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_fullPathCache.clear();
    m_missingCache.clear();
    m_existCache.clear();
    // Tells caches elsewhere, which remember results by name, that those results may no longer
    // hold.
    m_lookupGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void FileUtils::setAssetsFixed(bool fixed) {
    // Setting the same value again must not throw away what was learnt.
    if (fixed == m_assetsFixed) return;
    m_assetsFixed = fixed;
    purgeCachedEntries();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front) {
        m_searchPaths.insert(m_searchPaths.begin(), withSlash(path));
    } else {
        m_searchPaths.push_back(withSlash(path));
    }
    purgeCachedEntries();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return filename;
    if (filename[0] == '/') return filename;
    std::error_code ec;
    {
        // One look at the remembered file instead of one per folder before it.
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        auto it = m_fullPathCache.find(filename);
        if (it != m_fullPathCache.end()) {
            // Unless assets are fixed, a remembered path costs one disk check. With folders "hd/"
            // and "base/" and a.png only in the second, the first call tries two files and later
            // ones just base/a.png.
            if (m_assetsFixed || fs::is_regular_file(it->second, ec)) return it->second;
            m_fullPathCache.erase(it); // gone: look in every folder again
        }
        if (m_assetsFixed && m_missingCache.count(filename)) return filename;
    }
    for (const auto& dir : m_searchPaths) {
        std::string candidate = dir + filename;
        if (fs::is_regular_file(candidate, ec)) {
            // The folder search runs without the lock, so two threads may find the same name at
            // once; emplace then keeps the first entry.
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            m_fullPathCache.emplace(filename, candidate);
            return candidate;
        }
    }
    if (m_assetsFixed) {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_missingCache.insert(filename);
    }
    // The bare name still works for a file relative to the working directory.
    return filename;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    std::error_code ec;
    if (!m_assetsFixed) return fs::is_regular_file(fullPathForFilename(filename), ec);
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        auto it = m_existCache.find(filename);
        if (it != m_existCache.end()) return it->second;
    }
    // The lock is released before this call because fullPathForFilename takes the same mutex,
    // which is not recursive; holding it would deadlock.
    const bool exists = fs::is_regular_file(fullPathForFilename(filename), ec);
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_existCache.emplace(filename, exists);
    return exists;
}

std::vector<unsigned char> FileUtils::getFileData(const std::string& filename) const {
    std::string path = fullPathForFilename(filename);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("FILE: cannot open \"%s\"", filename.c_str());
        return {};
    }
    // An empty file also gives an empty vector; only the log line tells it from a failed open.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    auto data = getFileData(filename);
    return std::string(data.begin(), data.end());
}

bool FileUtils::writeFile(const std::string& fullPath, const std::string& data) const {
    std::ofstream out(fullPath, std::ios::binary | std::ios::trunc);
    if (!out) {
        log("FILE: cannot write \"%s\"", fullPath.c_str());
        return false;
    }
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

void FileUtils::setWritablePath(const std::string& path) { m_writablePath = withSlash(path); }

std::string FileUtils::getWritablePath() const {
    std::string path = m_writablePath;
    if (path.empty()) {
        const char* home = std::getenv("HOME");
        // Worked out anew on each call while no path is set. HOME "/home/a" gives a folder under
        // "/home/a/.local/share/"; without HOME it lies under "/tmp/".
        path = withSlash(home ? std::string(home) : std::string("/tmp")) + ".local/share/zelvo/";
    }
    std::error_code ec;
    // The error_code form does not throw, and an existing folder is no error. The path is returned
    // even if the folder could not be made.
    fs::create_directories(path, ec);
    return path;
}

} // namespace eng
