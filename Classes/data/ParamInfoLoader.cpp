/*
 * Reads the level table into a map keyed by level number and derives star counts from its score
 * columns. init() filters the lines and readRow() converts the ones that are long enough. The
 * lookups need init() to have run, and the references they return are valid until it runs again.
 */
#include "data/ParamInfoLoader.h"

#include "base/Log.h"
#include "utils/GameUtil.h"

#include <cstdlib>
#include <vector>

ParamInfoLoader ParamInfoLoader::m_instance;

namespace {

const char* const kCaption = "#PARAMINFO";

// The caller must have checked the field count, since the fields are indexed up to 18 without a
// test here. Text that is not a number becomes 0.
ParamInfo_Config readRow(const std::vector<std::string>& f) {
    ParamInfo_Config c;
    c.level = std::atoi(f[0].c_str());
    c.moves = std::atoi(f[1].c_str());
    c.guideMoves = std::atoi(f[2].c_str());
    // Target i comes from column 3 + i.
    for (int i = 0; i < TARGET_TYPE_COUNT; ++i) c.targets[i] = std::atoi(f[3 + i].c_str());
    c.bombChance = static_cast<float>(std::strtod(f[14].c_str(), nullptr));
    c.oneStarScore = std::atoi(f[15].c_str());
    c.twoStarScore = std::atoi(f[16].c_str());
    c.threeStarScore = std::atoi(f[17].c_str());
    c.fourthScore = std::atoi(f[18].c_str());
    return c;
}

} // namespace

void ParamInfoLoader::init() {
    m_configs.clear();
    std::vector<std::string> lines = GameUtil::loadFile(FILE_NAME, true);
    int shortRows = 0;
    size_t firstShortLine = 0;
    // Line 0 is the table's title and always skipped.
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields = GameUtil::split(lines[i], ",");
        if (fields[0].empty()) continue;
        if (fields[0] == kCaption) {
            ++i;  // the column captions
            continue;
        }
        if (fields.size() < static_cast<size_t>(ParamInfo_Config::FIELD_COUNT)) {
            if (shortRows++ == 0) firstShortLine = i + 1;
            continue;
        }
        ParamInfo_Config config = readRow(fields);
        bool added = m_configs.emplace(config.level, config).second;
        ENG_ASSERT(added, "ParamInfoLoader::init() -- error!");
    }
    if (shortRows > 0) {
        eng::log("PARAMINFO: %d rows of \"%s\" have fewer than %d fields and were skipped (first at line %zu)",
                 shortRows, FILE_NAME, ParamInfo_Config::FIELD_COUNT, firstShortLine);
    }
}

const ParamInfo_Config& ParamInfoLoader::getParamInfoConfig(int level) const {
    // Static because the function returns a reference, which must outlive the call.
    static const ParamInfo_Config zeros;
    auto it = m_configs.find(level);
    if (it == m_configs.end()) {
        ENG_ASSERT(false, "ParamInfoLoader::getParamInfoConfig() -- error!");
        return zeros;
    }
    return it->second;
}

int ParamInfoLoader::getGuideMoves(int level) const { return getParamInfoConfig(level).guideMoves; }

int ParamInfoLoader::getStarsByLevelScore(int level, int score) const {
    const ParamInfo_Config& c = getParamInfoConfig(level);
    // The row of zeros has thresholds of 0, so without this test a score of 0 on an unknown level
    // would pass all three comparisons and earn 3 stars.
    if (!hasLevel(level)) return 0;
    // The tests run upward and rely on ascending thresholds: with 100, 200 and 300, a score of 250
    // stops at the third and gives 2.
    if (score < c.oneStarScore) return 0;
    if (score < c.twoStarScore) return 1;
    if (score < c.threeStarScore) return 2;
    return 3;
}
