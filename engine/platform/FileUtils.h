// File access: asset search paths (the first folder holding a name wins), the writable
// folder for the database and settings, and whole-file reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& getInstance();

    // Folders searched in order for a relative asset name.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }

    // The full path of an asset: an absolute name as it stands, otherwise the first
    // search folder that holds it; the name itself when no folder does.
    // A name found in a folder is remembered until the search paths change or
    // purgeCachedEntries() is called: later calls only check that the remembered file is
    // still there (a copy written meanwhile into an earlier folder is not seen until then).
    // A name found nowhere, or whose remembered file is gone, is looked for in every folder.
    std::string fullPathForFilename(const std::string& filename) const;
    // Forgets every remembered full path.
    void purgeCachedEntries();
    bool isFileExist(const std::string& filename) const;

    // Promises that no asset under the search folders is added, changed or removed from now
    // on (a tool that plays thousands of games on the assets it started with). Every name
    // looked up, found or not, is then answered from memory without asking the disk again,
    // and the caches of parsed files (layouts, particle settings) use what they hold without
    // comparing the file's stamp. Off by default; turning it off forgets what was learnt,
    // and so do changes of the search paths and purgeCachedEntries().
    void setAssetsFixed(bool fixed);
    bool areAssetsFixed() const { return m_assetsFixed; }
    // Grows each time the remembered lookups are forgotten (search paths changed,
    // purgeCachedEntries, assets fixed or not): while it stays the same and assets are fixed,
    // a name keeps its full path, so a cache may remember what it found for the name itself.
    uint64_t getLookupGeneration() const { return m_lookupGeneration.load(std::memory_order_acquire); }

    // Whole file in binary mode; empty (and one log line) when it cannot be read.
    std::vector<unsigned char> getFileData(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;
    bool writeFile(const std::string& fullPath, const std::string& data) const;

    // The writable folder, always ending in "/"; created on first use.
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

private:
    std::vector<std::string> m_searchPaths;
    mutable std::mutex m_cacheMutex;
    mutable std::unordered_map<std::string, std::string> m_fullPathCache;
    // Only while assets are fixed: names found nowhere, and isFileExist answers.
    mutable std::unordered_set<std::string> m_missingCache;
    mutable std::unordered_map<std::string, bool> m_existCache;
    bool m_assetsFixed = false;
    std::atomic<uint64_t> m_lookupGeneration{0};
    std::string m_writablePath;
};

} // namespace eng
