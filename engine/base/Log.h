// The engine's printf-style log and the consistency check.
// A failed check logs "Assert failed: <message>" and then
// "<source> function:<function> line:<line>" and execution carries on.
#pragma once

#include <functional>
#include <string>

namespace eng {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests and tools may watch every line (the sink sees each line without its newline).
// Returns the previous sink. Passing an empty function restores plain stderr output.
using LogSink = std::function<void(const std::string&)>;
LogSink setLogSink(LogSink sink);
// When quiet, nothing goes to stderr (the automatic player keeps stderr for its progress bar).
void setLogQuiet(bool quiet);

// "Classes/gamelayer/GameLayer" for ".../Classes/gamelayer/GameLayer.cpp".
std::string sourceName(const char* file);
void assertFailed(const char* message, const char* file, const char* function, int line);

} // namespace eng

#define ENG_ASSERT(cond, msg)                                                                                \
    do {                                                                                                     \
        if (!(cond)) ::eng::assertFailed((msg), __FILE__, __FUNCTION__, __LINE__);                          \
    } while (0)
