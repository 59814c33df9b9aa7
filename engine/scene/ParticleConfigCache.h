// Parsed particle files by full path: an effect shown hundreds of times a game (every broken
// ice, every new special) reads and parses its file once. Each request looks at the file's
// stamp and reads it again when it changed (while FileUtils::setAssetsFixed holds, a kept
// file is used without looking). Only files that parse are kept, so a damaged one is read,
// and logged, again on every request.
#pragma once

#include "platform/FileStamp.h"
#include "scene/ParticleConfig.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace eng {

class ParticleConfigCache {
  public:
    static ParticleConfigCache& getInstance();

    // The settings in the file at `fullPath` (named `name` in log lines); false and one
    // log line when it is missing or damaged.
    bool load(const std::string& fullPath, const std::string& name, ParticleConfig& out);
    void purge();
    size_t size() const;

  private:
    struct Entry {
        FileStamp stamp;
        ParticleConfig config;
    };
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace eng
