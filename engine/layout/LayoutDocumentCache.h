// Parsed layout files by full path: a file that is built many times (every piece view of the
// board, every dialog opened again) is read from disk and parsed once. A remembered document
// is never changed after parsing and is shared by every reader that builds from it.
//
// Each request looks at the file once (size, modification time, file identity) and parses it
// again when any of these changed; while the file layer is told that assets stay fixed
// (FileUtils::setAssetsFixed) a remembered file is used without looking at it. A file that does not parse is remembered with its reason,
// so every later request for it fails the same way, without parsing, and the reader logs that
// reason again each time the file is requested.
#pragma once

#include "platform/FileStamp.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace eng {

struct LayoutDocument;

class LayoutDocumentCache {
  public:
    enum class Result {
        Ok,         // `doc` holds the parsed file
        Unreadable, // no such file, or it cannot be read
        Damaged,    // the file is not a valid layout; `error` says why
    };

    static LayoutDocumentCache& getInstance();

    // The parsed document of the file at `fullPath`.
    Result load(const std::string& fullPath, std::shared_ptr<const LayoutDocument>& doc, std::string& error);
    // The same for an asset name, found through the file layer's search paths. While assets
    // are fixed a name whose document is remembered is answered without looking up its path.
    Result loadAsset(const std::string& name, std::shared_ptr<const LayoutDocument>& doc, std::string& error);

    // Forgets every remembered document (documents still held by a reader stay valid).
    void purge();
    // How many files are remembered.
    size_t size() const;

  private:
    using Stamp = FileStamp;
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const LayoutDocument> doc; // nullptr when the file is damaged
        std::string error;
    };

    struct Known {
        std::shared_ptr<const LayoutDocument> doc;
        std::string error;
    };

    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    // Only while assets are fixed: remembered documents by asset name, valid for one
    // lookup generation of the file layer.
    std::unordered_map<std::string, Known> m_byName;
    uint64_t m_byNameGeneration = 0;
};

} // namespace eng
