// Collects every engine log line while in scope, for tests that assert on messages.
#pragma once

#include "base/Log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {

// Puts its own sink in place of the engine's for as long as the object lives, so lines gathered
// since construction or the last clear() can be searched as plain, case-sensitive substrings.
class LogCapture {
public:
    LogCapture() {
        // The sink holds this object's address, so captures that overlap must end in reverse order
        // of creation.
        m_previous = eng::setLogSink([this](const std::string& line) { m_lines.push_back(line); });
        eng::setLogQuiet(true);
    }
    ~LogCapture() {
        eng::setLogQuiet(false);
        eng::setLogSink(m_previous);
    }
    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(const std::string& text) const {
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // Counts lines, not occurrences: "a a" adds one for "a".
    int count(const std::string& text) const {
        return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }
    void clear() { m_lines.clear(); }

private:
    eng::LogSink m_previous;
    std::vector<std::string> m_lines;
};

} // namespace testsupport
