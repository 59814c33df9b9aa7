// The level parameter table: moves, tutorial length, collection targets, the share of
// special refill pieces and the star scores of every level, read once at start-up from
// the encrypted asset of "levels/paramInfo.csv" and looked up by level number.
#pragma once

#include "ElementDefine.h"

#include <array>
#include <map>
#include <string>

// One row of the table, in column order.
struct ParamInfo_Config {
    static constexpr int FIELD_COUNT = 19;

    int level = 0;       // column 0, the key
    int moves = 0;       // moves the player has
    int guideMoves = 0;  // tutorial steps (0: no tutorial)
    // Target counts in the order of TARGET_TYPES ("element0" … "ice2"); 0 means no target.
    std::array<int, TARGET_TYPE_COUNT> targets{};
    float bombChance = 0.0f;  // share of refill pieces drawn from the "chancebomb" list
    int oneStarScore = 0;     // columns 15 to 17: the star thresholds
    int twoStarScore = 0;
    int threeStarScore = 0;
    int fourthScore = 0;      // column 18
};

class ParamInfoLoader {
public:
    static ParamInfoLoader m_instance;
    static ParamInfoLoader& getInstance() { return m_instance; }

    // Reads the table, replacing whatever an earlier call read. The first line is always
    // skipped; a "#PARAMINFO" line hides itself and the caption line after it; a line with
    // an empty first field is skipped; a repeated level keeps its first row. A row with
    // fewer than nineteen fields is skipped, with one log line for the whole table.
    void init();

    // The row of a level; a level without a row fails the consistency check and gets a
    // row of zeros.
    const ParamInfo_Config& getParamInfoConfig(int level) const;
    int getGuideMoves(int level) const;
    // 0 below the one-star score, 1 below the two-star score, 2 below the three-star score,
    // else 3 (a score equal to a threshold reaches it). A level without a row gives 0.
    int getStarsByLevelScore(int level, int score) const;

    bool hasLevel(int level) const { return m_configs.count(level) != 0; }
    const std::map<int, ParamInfo_Config>& getAllConfigs() const { return m_configs; }

    static constexpr const char* FILE_NAME = "levels/paramInfo.csv";

private:
    std::map<int, ParamInfo_Config> m_configs;
};
