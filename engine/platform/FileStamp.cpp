/*
 * Fills a stamp from one stat call, so its values describe the same moment.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>

namespace eng {

bool FileStamp::of(const std::string& path, FileStamp& out) {
    struct stat st;
    // stat follows symbolic links, so a link is stamped as its target. On failure `out` keeps its
    // old contents.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out.size = static_cast<int64_t>(st.st_size);
#if defined(__APPLE__)
    // Apple's stat structure names the nanosecond time fields differently.
    out.mtimeSec = static_cast<int64_t>(st.st_mtimespec.tv_sec);
    out.mtimeNsec = static_cast<int64_t>(st.st_mtimespec.tv_nsec);
#else
    out.mtimeSec = static_cast<int64_t>(st.st_mtim.tv_sec);
    out.mtimeNsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
#endif
    out.device = static_cast<uint64_t>(st.st_dev);
    out.inode = static_cast<uint64_t>(st.st_ino);
    return true;
}

} // namespace eng
