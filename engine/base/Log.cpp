/*
 * Formats a line once, then hands it to the sink, if one is set, and to stderr unless quiet. The
 * quiet flag does not affect the sink. Failed checks take the same path as two log lines, the
 * second naming the source by its shortened path.
 */
#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#ifndef ENG_SOURCE_ROOT
#define ENG_SOURCE_ROOT ""
#endif

namespace eng {

namespace {
LogSink g_sink;
bool g_quiet = false;
} // namespace

LogSink setLogSink(LogSink sink) {
    LogSink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

void setLogQuiet(bool quiet) { g_quiet = quiet; }

void log(const char* format, ...) {
    char stackBuffer[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass over the arguments needs its own copy.
    va_copy(copy, args);
    int needed = vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
    va_end(args);
    std::string line;
    // A negative result is a formatting error; the raw format is logged so the line is not lost.
    if (needed < 0) {
        line = format;
    } else if (static_cast<size_t>(needed) < sizeof stackBuffer) {
        line.assign(stackBuffer, static_cast<size_t>(needed));
    } else {
        // The result leaves out the terminating null, hence the extra byte. A text of exactly 1024
        // characters already comes here.
        std::vector<char> big(static_cast<size_t>(needed) + 1);
        vsnprintf(big.data(), big.size(), format, copy);
        line.assign(big.data(), static_cast<size_t>(needed));
    }
    va_end(copy);
    if (g_sink) g_sink(line);
    if (!g_quiet) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

std::string sourceName(const char* file) {
    std::string path = file ? file : "";
    const std::string root = ENG_SOURCE_ROOT;
    if (!root.empty() && path.compare(0, root.size(), root) == 0) {
        path.erase(0, root.size());
    }
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot counts as an extension just after the last slash, so "a.b/c" stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        path.erase(dot);
    }
    return path;
}

void assertFailed(const char* message, const char* file, const char* function, int line) {
    log("Assert failed: %s", message ? message : "");
    log("%s function:%s line:%d", sourceName(file).c_str(), function, line);
}

} // namespace eng
