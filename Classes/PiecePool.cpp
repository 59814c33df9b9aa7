#include "PiecePool.h"

#include "MosaroSprite.h"

#include "platform/FileUtils.h"

#include <utility>

PiecePool::PiecePool() = default;
PiecePool::~PiecePool() = default;

std::vector<eng::RefPtr<MosaroSprite>>& PiecePool::keptOf(const std::string& type) {
    for (Kept& kept : m_kept)
        if (kept.type == type)
            return kept.pieces;
    m_kept.push_back({type, {}});
    return m_kept.back().pieces;
}

MosaroSprite* PiecePool::node(const MOSAROELEMENT& element, int row, int column, int bombTime,
                              ROWCOLPROPTYPE propType) {
    std::vector<eng::RefPtr<MosaroSprite>>& kept = keptOf(element.type);
    // The longest kept first: the latest are often still held by the frame's actions.
    for (size_t i = 0; i < kept.size();) {
        if (kept[i]->getReferenceCount() != 1) {
            ++i;
            continue;
        }
        eng::RefPtr<MosaroSprite> piece = std::move(kept[i]);
        kept[i] = std::move(kept.back());
        kept.pop_back();
        // Kept in another generation of the file layer: its files may have changed.
        if (!piece->canRemake())
            continue;
        piece->remake(element, row, column, propType);
        // As a new piece: the caller's only reference is the autorelease pool's.
        piece->retain();
        piece->autorelease();
        return piece.get();
    }
    return MosaroSprite::node(element, row, column, bombTime, propType);
}

void PiecePool::give(MosaroSprite* piece) {
    if (!piece || !piece->canRemake())
        return;
    std::vector<eng::RefPtr<MosaroSprite>>& kept = keptOf(piece->getType());
    if (kept.size() < MAX_PER_TYPE)
        kept.emplace_back(piece);
}

void PiecePool::clear() {
    m_kept.clear();
}

size_t PiecePool::size() const {
    size_t n = 0;
    for (const Kept& kept : m_kept)
        n += kept.pieces.size();
    return n;
}
