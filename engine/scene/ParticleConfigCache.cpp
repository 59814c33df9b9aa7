/*
 * Keeps parsed particle configs by full path, so that a repeated load copies a stored config
 * instead of reading the file again. An entry is reused while the file's stamp matches, or without
 * looking at the file when assets are fixed. The mutex guards the map but is not held during
 * reading and parsing, so two threads may parse the same file at once and the later one to finish
 * decides the entry.
 */
#include "scene/ParticleConfigCache.h"

#include "base/Log.h"
#include "platform/FileUtils.h"

#include <fstream>
#include <iterator>

namespace eng {

ParticleConfigCache& ParticleConfigCache::getInstance() {
    static ParticleConfigCache instance;
    return instance;
}

bool ParticleConfigCache::load(const std::string& fullPath, const std::string& name, ParticleConfig& out) {
    if (FileUtils::getInstance().areAssetsFixed()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(fullPath);
        if (it != m_entries.end()) {
            out = it->second.config;
            return true;
        }
    }
    FileStamp stamp;
    // Taken before reading, so it can be compared with a second stamp afterwards.
    const bool stamped = FileStamp::of(fullPath, stamp);
    if (stamped) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(fullPath);
        if (it != m_entries.end() && it->second.stamp == stamp) {
            out = it->second.config;
            return true;
        }
    }
    std::ifstream in(fullPath, std::ios::binary);
    if (!stamped || !in) {
        log("PARTICLE: cannot open \"%s\"", name.c_str());
        std::lock_guard<std::mutex> lock(m_mutex);
        // Drops the stale entry of a file that can no longer be read.
        m_entries.erase(fullPath);
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Entry entry;
    entry.stamp = stamp;
    const bool ok = ParticleConfig::parse(text, name, entry.config);
    // A file that changed while it was read is used this once but not kept.
    FileStamp after;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (ok && FileStamp::of(fullPath, after) && after == stamp)
        m_entries[fullPath] = entry;
    else
        m_entries.erase(fullPath);
    if (ok)
        out = entry.config;
    return ok;
}

void ParticleConfigCache::purge() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

size_t ParticleConfigCache::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

} // namespace eng
