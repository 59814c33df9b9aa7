#include "gamelayer/GameLayerUtil.h"

#include "database/DBHandler.h"
#include "platform/PlatFormUtil.h"

std::map<std::string, std::string> GameLayerUtil::flurryParams(const std::string& event, const FLURRYPARAM& p) {
    auto contains = [&event](const char* part) { return event.find(part) != std::string::npos; };
    std::map<std::string, std::string> params;
    params["max_passed_levelID"] = std::to_string(DBHandler::m_instance.getMaxPlayLevel());
    params["total_start"] = std::to_string(DBHandler::m_instance.getTotalStartNum());
    params["gameLevelID"] = std::to_string(p.levelId);
    if (contains("win_") || contains("fail_") || contains("start_level_any")) {
        params["level_fail_num"] = std::to_string(p.failNum);
    }
    if (contains("win_")) {
        params["level_stars"] = std::to_string(p.stars);
        params["level_combprop_num"] = std::to_string(p.composeNum);
    }
    if (event == "buyProp") params["buy_PropKey"] = p.propKey;
    if (event == "buyGem") params["buy_gem_num"] = std::to_string(p.gemNum);
    return params;
}

void GameLayerUtil::setFlurryInfo(const std::string& event, const FLURRYPARAM& p) {
    PlatFormUtil::flurryLogEvent(event, flurryParams(event, p));
}
