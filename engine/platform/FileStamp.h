// What identifies one version of a file on disk: its size, modification time and identity
// (device and inode). Caches of parsed files compare stamps to notice a changed file.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

struct FileStamp {
    int64_t size = -1;
    int64_t mtimeSec = 0;
    int64_t mtimeNsec = 0;
    uint64_t device = 0;
    uint64_t inode = 0;

    // False when there is no regular file at the path.
    static bool of(const std::string& path, FileStamp& out);

    bool operator==(const FileStamp& o) const {
        return size == o.size && mtimeSec == o.mtimeSec && mtimeNsec == o.mtimeNsec && device == o.device &&
               inode == o.inode;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

} // namespace eng
