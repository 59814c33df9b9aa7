// The tutorial texts: one description per tutorial step, keyed "<level>_<step>", read
// once at start-up from the encrypted asset of "levels/guideInfo.csv".
#pragma once

#include <map>
#include <string>

// One line of the table.
struct GuideInfo_Config {
    std::string key;
    std::string description;
};

class GuideInfoLoader {
public:
    static GuideInfoLoader m_instance;
    static GuideInfoLoader& getInstance() { return m_instance; }

    // Reads the table, replacing whatever an earlier call read. A "#GUIDEINFO" line hides
    // itself and the line after it; a line with an empty first field is skipped; field 0
    // is the key, field 1 the description, in which "\n" (backslash, n) becomes a line feed
    // and then "*" a comma. A repeated key keeps its first description. A line with a key
    // but no description is skipped, with one log line for the whole table.
    void init();

    // The description of a step; an unknown key fails the consistency check and gives "".
    std::string getGuideDescription(const std::string& key) const;

    bool hasGuide(const std::string& key) const { return m_descriptions.count(key) != 0; }
    const std::map<std::string, std::string>& getAllDescriptions() const { return m_descriptions; }

    // "%d_%d" of level and step.
    static std::string guideKey(int level, int step);

    static constexpr const char* FILE_NAME = "levels/guideInfo.csv";

private:
    std::map<std::string, std::string> m_descriptions;
};
