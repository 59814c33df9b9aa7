#include "ServerLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace zelvo {
namespace server {

namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
} // namespace

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    currentSink() = std::move(sink);
}

void logLine(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);

    std::string line = "score-server: ";
    line += message;
    // Messages quote what clients sent (paths, member names): a control character in them
    // must not start a forged line of its own.
    for (char& c : line)
        if ((unsigned char)c < 0x20 || c == 0x7f)
            c = '?';

    std::lock_guard<std::mutex> lock(logMutex());
    if (currentSink()) {
        currentSink()(line);
        return;
    }
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
    std::fflush(stderr);
}

} // namespace server
} // namespace zelvo
