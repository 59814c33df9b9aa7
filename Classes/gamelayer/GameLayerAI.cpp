#include "gamelayer/GameLayerAI.h"

#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "gamelayer/GameLayer.h"
#include "gamelayer/GameLayerUtil.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Neighbours in the order every rule tries them: left, right, up, down.
constexpr int STEPS[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
// The reach of the swaps canRemovedByMatch3 tries around its target (Manhattan distance).
constexpr int SWAP_REACH = 3;
// Specials on the board from which the rule stops making more and spends them.
constexpr int ENOUGH_SPECIALS = 4;
} // namespace

bool GameLayerAI::isUsableSpecial(const MosaroSprite* piece) {
    return piece && piece->isPropType() && !(piece->getAttributes() & FLAG_BUBBLE) && !piece->getIsNeedRemove();
}

int GameLayerAI::updateAIOperation() {
    GameLayer& layer = *m_layer;
    // Copies: an action changes the lists it came from.
    const GameLayer::PieceList monsters = layer.eatPropMonsters;
    for (const GameLayer::PieceRef& monster : monsters)
        if (clearByMatch3(monster.get())) return 1;
    for (const GameLayer::PieceRef& monster : monsters)
        if (clearByProp(monster.get())) return 0;

    const GameLayer::PieceList bombs = layer.bombs;
    for (const GameLayer::PieceRef& bomb : bombs) {
        if (clearByProp(bomb.get())) return 0;
        MosaroSprite* a = nullptr;
        MosaroSprite* b = nullptr;
        if (layer.getUtil()->match3Enable(bomb.get(), a, b) && makeSwap(a, b)) return 1;
    }

    // The board's obstacles in board order, one kind after the other.
    enum Kind { SHELL, FULL_TANK, ICE, BUBBLE, ICE2 };
    auto isKind = [](const MosaroSprite* piece, Kind kind) {
        switch (kind) {
        case SHELL: return piece->isShell();
        case FULL_TANK: return piece->isMiniFishTank() && piece->isFull();
        case ICE: return piece->getType() == TYPE_ICE;
        case BUBBLE: return (piece->getAttributes() & FLAG_BUBBLE) != 0;
        case ICE2: return piece->getType() == TYPE_ICE2 || piece->getType() == TYPE_ICE2MAGICTERRAIN;
        }
        return false;
    };
    for (Kind kind : {SHELL, FULL_TANK, ICE, BUBBLE, ICE2}) {
        for (size_t i = 0; i < layer.pieces.size(); ++i) {
            GameLayer::PieceRef piece = layer.pieces[i];
            if (!piece || !isKind(piece.get(), kind)) continue;
            if (clearByProp(piece.get())) return 0;
            if (kind != ICE2 && clearByMatch3(piece.get())) return 1;
        }
    }
    return updateBaseAIRule();
}

int GameLayerAI::updateBaseAIRule() {
    GameLayer& layer = *m_layer;
    GameLayerUtil& util = *layer.getUtil();

    std::vector<MosaroSprite*> specials;
    for (int row = layer.rows - 1; row >= 0; --row)
        for (int column = 0; column < layer.columns; ++column) {
            MosaroSprite* piece = layer.pieceAt(row, column);
            if (isUsableSpecial(piece)) specials.push_back(piece);
        }

    std::vector<std::string> unfinished;
    const int missing = getUnfinishedTargets(unfinished);
    auto isUnfinished = [&unfinished](const std::string& type) {
        return std::find(unfinished.begin(), unfinished.end(), type) != unfinished.end();
    };
    const bool hurry = layer.restMove < missing / 3.0 - 2 || layer.restMove < 4;

    std::string composeType;
    if (!hurry && specials.size() < ENOUGH_SPECIALS) {
        for (size_t i = 0; i < layer.pieces.size(); ++i) {
            MosaroSprite* piece = layer.pieces[i].get();
            // Only a fish can be made into a special (a special shares its own prop type).
            if (!piece || !piece->isBasicType() || !util.canCompose(piece)) continue;
            composeType = piece->getType();
            MosaroSprite* a = nullptr;
            MosaroSprite* b = nullptr;
            if (util.match3Enable(piece, a, b) && makeSwap(a, b)) return 1;
        }
    }

    if (!specials.empty() && (isUnfinished(composeType) || hurry || specials.size() >= ENOUGH_SPECIALS)) {
        MosaroSprite* chosen = specials.front();
        for (MosaroSprite* special : specials)
            if (special->getType() == TYPE_COMPOSE5) {
                chosen = special;
                break;
            }
        aiUseProp(chosen);
        return 0;
    }

    std::map<std::string, std::vector<Match3Group>> groups;
    getAllMatch3Groups(groups);
    for (const auto& group : groups)
        if (isUnfinished(group.first) && makeSwap(group.second.front().first, group.second.front().second)) return 1;
    if (!groups.empty()) {
        const Match3Group& move = groups.begin()->second.front();
        if (makeSwap(move.first, move.second)) return 1;
    }
    // No swap and no special to spend: the game's own dead-board rule shuffles (and ends a
    // boss level jammed with ice).
    layer.runDeadBoardCheck();
    return 0;
}

void GameLayerAI::getAllMatch3Groups(std::map<std::string, std::vector<Match3Group>>& groups) const {
    groups.clear();
    const GameLayerUtil& util = *m_layer->getUtil();
    for (const GameLayer::PieceRef& piece : m_layer->pieces) {
        MosaroSprite* a = nullptr;
        MosaroSprite* b = nullptr;
        if (piece && util.match3Enable(piece.get(), a, b)) groups[piece->getType()].push_back({a, b});
    }
}

int GameLayerAI::getUnfinishedTargets(std::vector<std::string>& names) const {
    names.clear();
    const MosaroMap* map = m_layer->getMosaroMap();
    if (!map) return 0;
    int missing = 0;
    for (const char* type : TARGET_TYPES) {
        const auto target = map->targets.find(type);
        if (target == map->targets.end()) continue;
        const auto got = m_layer->collected.find(type);
        const int have = got == m_layer->collected.end() ? 0 : got->second;
        if (have < target->second) {
            names.push_back(type);
            missing += target->second - have;
        }
    }
    return missing;
}

bool GameLayerAI::canRemovedByProp(MosaroSprite* piece, MosaroSprite*& special) const {
    special = nullptr;
    if (!piece || !piece->isPropRemoveEnable()) return false;
    const GameLayer& layer = *m_layer;
    const int row = piece->getRow(), column = piece->getColumn();
    for (int c = 0; c < layer.columns; ++c) {
        MosaroSprite* p = layer.pieceAt(row, c);
        if (isUsableSpecial(p) && p->isRowProp()) {
            special = p;
            return true;
        }
    }
    for (int r = 0; r < layer.rows; ++r) {
        MosaroSprite* p = layer.pieceAt(r, column);
        if (isUsableSpecial(p) && p->isColProp()) {
            special = p;
            return true;
        }
    }
    for (int r = row - 1; r <= row + 1; ++r)
        for (int c = column - 1; c <= column + 1; ++c) {
            MosaroSprite* p = layer.pieceAt(r, c);
            if (isUsableSpecial(p) && p->getType() == TYPE_COMPOSE1) {
                special = p;
                return true;
            }
        }
    return false;
}

bool GameLayerAI::canRemovedByMatch3(MosaroSprite* piece, MosaroSprite*& first, MosaroSprite*& second) const {
    first = second = nullptr;
    if (!piece) return false;
    const GameLayer& layer = *m_layer;
    const GameLayerUtil& util = *layer.getUtil();
    const int row = piece->getRow(), column = piece->getColumn();

    // The diamond of cells within SWAP_REACH steps, row by row, left to right.
    std::vector<MosaroSprite*> near;
    for (int k = 0; k <= 2 * SWAP_REACH; ++k) {
        const int r = row - SWAP_REACH + k;
        const int w = k <= SWAP_REACH ? k : 2 * SWAP_REACH - k;
        for (int c = column - w; c <= column + w; ++c)
            if (MosaroSprite* p = layer.pieceAt(r, c)) near.push_back(p);
    }

    std::vector<MosaroSprite*> chain;
    for (MosaroSprite* p : near) {
        if (!p->canMove()) continue;
        for (const auto& step : STEPS) {
            MosaroSprite* n = layer.pieceAt(p->getRow() + step[0], p->getColumn() + step[1]);
            if (!n || !util.swapInMatrix(p, n)) continue;
            bool found = util.getHorizontalChain(p, chain) >= 3 && isMatch3ChainsNeighbor(piece, chain);
            if (!found) found = util.getVerticalChain(p, chain) >= 3 && isMatch3ChainsNeighbor(piece, chain);
            util.swapInMatrix(p, n);
            if (found) {
                first = p;
                second = n;
                return true;
            }
        }
    }
    return false;
}

bool GameLayerAI::isMatch3ChainsNeighbor(const MosaroSprite* piece, const std::vector<MosaroSprite*>& chain) const {
    if (!piece || chain.empty()) return false;
    const int row = piece->getRow(), column = piece->getColumn();
    if (GameLayerUtil::isNeighborRemoveable(piece->getType())) {
        for (const MosaroSprite* p : chain)
            if (std::abs(p->getRow() - row) + std::abs(p->getColumn() - column) <= 1) return true;
        return false;
    }
    return chain.front()->getRow() == row && chain.front()->getColumn() == column;
}

void GameLayerAI::aiUseProp(MosaroSprite* piece) {
    if (!piece || !piece->isPropType()) return;
    m_layer->firePropPiece(piece, false);
}

int GameLayerAI::getRestTotalScore() const {
    int specials = 0;
    for (const GameLayer::PieceRef& piece : m_layer->pieces)
        if (piece && piece->isPropType()) ++specials;
    // In an automatic play the moves left are those the level's own allowance would still
    // have (the play itself starts with more, so that a slow win is still seen).
    const GameLayer& layer = *m_layer;
    const int rest = layer.isAutoPlay()
                         ? std::max(0, layer.aiAllowance - (GameLayer::AI_START_MOVES - layer.restMove))
                         : layer.restMove;
    return static_cast<int>(rest * layer.columns * 10 * 1.1) + 60 * specials;
}

bool GameLayerAI::clearByProp(MosaroSprite* piece) {
    MosaroSprite* special = nullptr;
    if (!canRemovedByProp(piece, special)) return false;
    aiUseProp(special);
    return true;
}

bool GameLayerAI::clearByMatch3(MosaroSprite* piece) {
    MosaroSprite* first = nullptr;
    MosaroSprite* second = nullptr;
    return canRemovedByMatch3(piece, first, second) && makeSwap(first, second);
}

bool GameLayerAI::makeSwap(MosaroSprite* first, MosaroSprite* second) {
    if (!first || !second) return false;
    m_layer->selected = first;
    m_layer->swapTarget = second;
    const bool made = m_layer->swapOperate();
    m_layer->selected = nullptr;
    m_layer->swapTarget = nullptr;
    return made;
}
