// The score server's log: one line per event, "score-server: ..." on stderr by default.
// Thread-safe; tests may redirect the lines to a sink of their own.
#pragma once

#include <functional>
#include <string>

namespace zelvo {
namespace server {

using LogSink = std::function<void(const std::string& line)>;

// Replaces the destination of log lines; an empty sink restores stderr.
void setLogSink(LogSink sink);

// printf-style; the line gets the "score-server: " prefix and no trailing newline is needed.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace server
} // namespace zelvo
