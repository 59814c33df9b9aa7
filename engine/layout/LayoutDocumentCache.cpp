/*
 * Serves parsed layout documents by full path or asset name from two maps guarded by one mutex.
 * load() compares the file's stamp with the remembered entry and, when they differ, reads, parses
 * and stores the file. loadAsset() resolves a name and goes through load(), and while assets are
 * fixed it also keeps the result by name. The lock is not held while a file is read or parsed, so
 * two threads may parse the same file at once, and the later one decides the entry.
 */
#include "layout/LayoutDocumentCache.h"

#include "layout/LayoutDocument.h"
#include "platform/FileUtils.h"

#include <fstream>
#include <iterator>

namespace eng {

LayoutDocumentCache& LayoutDocumentCache::getInstance() {
    static LayoutDocumentCache instance;
    return instance;
}

LayoutDocumentCache::Result LayoutDocumentCache::load(const std::string& fullPath,
                                                      std::shared_ptr<const LayoutDocument>& doc,
                                                      std::string& error) {
    doc.reset();
    error.clear();
    if (!fullPath.empty() && FileUtils::getInstance().areAssetsFixed()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(fullPath);
        if (it != m_entries.end()) {
            doc = it->second.doc;
            error = it->second.error;
            return doc ? Result::Ok : Result::Damaged;
        }
    }
    Stamp stamp;
    if (fullPath.empty() || !FileStamp::of(fullPath, stamp)) {
        // A file that can no longer be looked at loses its entry, so it is parsed anew if it comes
        // back.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.erase(fullPath);
        return Result::Unreadable;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(fullPath);
        if (it != m_entries.end() && it->second.stamp == stamp) {
            doc = it->second.doc;
            error = it->second.error;
            return doc ? Result::Ok : Result::Damaged;
        }
    }

    std::ifstream in(fullPath, std::ios::binary);
    if (!in)
        return Result::Unreadable;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return Result::Unreadable;
    // A file that changed while it was read is used this once but not remembered.
    Stamp after;
    if (!FileStamp::of(fullPath, after))
        after = Stamp();

    Entry entry;
    entry.stamp = stamp;
    auto parsed = std::make_shared<LayoutDocument>();
    if (parseLayoutDocument(text, *parsed, entry.error))
        entry.doc = std::move(parsed);
    // The results are copied out first because the entry may be moved into the map below.
    doc = entry.doc;
    error = entry.error;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The stamp was taken before reading, so only an equal one afterwards shows that the text
        // belongs to it.
        if (after == stamp)
            m_entries[fullPath] = std::move(entry);
        else
            m_entries.erase(fullPath);
    }
    return doc ? Result::Ok : Result::Damaged;
}

LayoutDocumentCache::Result LayoutDocumentCache::loadAsset(const std::string& name,
                                                           std::shared_ptr<const LayoutDocument>& doc,
                                                           std::string& error) {
    FileUtils& files = FileUtils::getInstance();
    const bool fixed = files.areAssetsFixed();
    // Sampled before the path lookup, so a change of the search paths during the load is noticed
    // below.
    const uint64_t generation = files.getLookupGeneration();
    if (fixed) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // After such a change a name may lead to another file, so all names go; entries by full
        // path remain valid.
        if (m_byNameGeneration != generation) {
            m_byName.clear();
            m_byNameGeneration = generation;
        }
        auto it = m_byName.find(name);
        if (it != m_byName.end()) {
            doc = it->second.doc;
            error = it->second.error;
            return doc ? Result::Ok : Result::Damaged;
        }
    }
    const std::string fullPath = files.fullPathForFilename(name);
    const Result result = load(fullPath, doc, error);
    if (fixed && result != Result::Unreadable) {
        // Only what load() remembered (a file that changed while it was read is not).
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(fullPath);
        if (it != m_entries.end() && m_byNameGeneration == generation && files.getLookupGeneration() == generation)
            m_byName[name] = Known{it->second.doc, it->second.error};
    }
    return result;
}

void LayoutDocumentCache::purge() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both maps must go together, since a hit by name is answered without consulting m_entries.
    m_entries.clear();
    m_byName.clear();
}

size_t LayoutDocumentCache::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

} // namespace eng
