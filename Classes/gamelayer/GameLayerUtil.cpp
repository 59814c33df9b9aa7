#include "gamelayer/GameLayerUtil.h"

#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "database/DBHandler.h"
#include "gamelayer/GameLayer.h"
#include "platform/PlatFormUtil.h"

int GameLayerUtil::getComposeCount() {
    if (g_nLevel <= 7) return 1;
    if (g_nLevel <= 25) return 2;
    if (g_nLevel <= 37) return 3;
    if (g_nLevel <= 54) return 4;
    return 5;
}

namespace {
// Appends the pieces of the start piece's kind met walking from (row, column) by (dr, dc).
void walkChain(const GameLayer* layer, MosaroSprite* start, int row, int column, int dr, int dc,
               GameLayerUtil::Chain& out) {
    for (;;) {
        row += dr;
        column += dc;
        if (!layer->isInBoard(row, column)) return;
        MosaroSprite* next = layer->pieces[layer->cellIndex(row, column)].get();
        if (!next || !start->isBasicType() || !start->isSameKind(next)) return;
        out.push_back(next);
    }
}
} // namespace

int GameLayerUtil::getHorizontalChain(MosaroSprite* piece, Chain& out) const {
    out.clear();
    if (!piece) return 0;
    out.push_back(piece);
    walkChain(m_layer, piece, piece->getRow(), piece->getColumn(), 0, 1, out);
    walkChain(m_layer, piece, piece->getRow(), piece->getColumn(), 0, -1, out);
    return static_cast<int>(out.size());
}

int GameLayerUtil::getVerticalChain(MosaroSprite* piece, Chain& out) const {
    out.clear();
    if (!piece) return 0;
    out.push_back(piece);
    walkChain(m_layer, piece, piece->getRow(), piece->getColumn(), 1, 0, out);
    walkChain(m_layer, piece, piece->getRow(), piece->getColumn(), -1, 0, out);
    return static_cast<int>(out.size());
}

bool GameLayerUtil::checkSelfMatch(MosaroSprite* piece) const {
    if (!piece) return false;
    Chain chain;
    return getHorizontalChain(piece, chain) >= 3 || getVerticalChain(piece, chain) >= 3;
}

bool GameLayerUtil::isTargetFinished() const {
    const MosaroMap* map = m_layer->getMosaroMap();
    if (!map) return false;
    for (const auto& target : map->targets) {
        auto it = m_layer->collected.find(target.first);
        if (it == m_layer->collected.end() || target.second == -1 || it->second < target.second) return false;
    }
    return true;
}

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
