/*
 * Loads a comma-separated text table into a map and answers lookups by key. init() has to run
 * before the lookups, and guideKey() builds keys in the form they expect.
 */
#include "data/GuideInfoLoader.h"

#include "base/Log.h"
#include "utils/GameUtil.h"

#include <cstdio>
#include <vector>

GuideInfoLoader GuideInfoLoader::m_instance;

namespace {
const char* const kCaption = "#GUIDEINFO";
const char* const kMessage = "GuideInfoLoader::init() -- error!";
} // namespace

void GuideInfoLoader::init() {
    m_descriptions.clear();
    std::vector<std::string> lines = GameUtil::loadFile(FILE_NAME, true);
    int shortLines = 0;
    size_t firstShortLine = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> fields = GameUtil::split(lines[i], ",");
        if (fields[0].empty()) continue;
        if (fields[0] == kCaption) {
            // With the loop's own increment this steps over two lines.
            ++i;  // the column captions
            continue;
        }
        if (fields.size() < 2) {
            // Only the first short line is remembered, counted from 1 for the log.
            if (shortLines++ == 0) firstShortLine = i + 1;
            continue;
        }
        GuideInfo_Config config;
        config.key = fields[0];
        // The line is already split at its commas, so a text can carry one only as "*": "Tap* then
        // swap" becomes "Tap, then swap".
        config.description = GameUtil::replaceStrChar(GameUtil::replaceStrChar(fields[1], "\\n", '\n'), "*", ',');
        bool added = m_descriptions.emplace(config.key, config.description).second;
        ENG_ASSERT(added, kMessage);
    }
    if (shortLines > 0) {
        eng::log("GUIDEINFO: %d lines of \"%s\" have no description and were skipped (first at line %zu)",
                 shortLines, FILE_NAME, firstShortLine);
    }
}

std::string GuideInfoLoader::getGuideDescription(const std::string& key) const {
    auto it = m_descriptions.find(key);
    if (it == m_descriptions.end()) {
        // Callers unsure of a key can ask hasGuide() first to avoid this assertion.
        ENG_ASSERT(false, kMessage);
        return std::string();
    }
    return it->second;
}

std::string GuideInfoLoader::guideKey(int level, int step) {
    char key[32];
    std::snprintf(key, sizeof(key), "%d_%d", level, step);
    return key;
}
