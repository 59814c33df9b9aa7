#include "PiecePool.h"

#include "MosaroSprite.h"

#include "platform/FileUtils.h"

#include <utility>

PiecePool::PiecePool() = default;
PiecePool::~PiecePool() = default;

MosaroSprite* PiecePool::node(const MOSAROELEMENT& element, int row, int column, int bombTime,
                              ROWCOLPROPTYPE propType) {
    const size_t typeId = static_cast<size_t>(typeIdOf(element.type));
    if (typeId < m_kept.size()) {
        std::vector<eng::RefPtr<MosaroSprite>>& kept = m_kept[typeId];
        // The pieces after i are still held elsewhere: one moved to i is skipped again.
        for (size_t i = kept.size(); i-- > 0;) {
            if (kept[i]->getReferenceCount() != 1)
                continue;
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
    }
    return MosaroSprite::node(element, row, column, bombTime, propType);
}

void PiecePool::give(MosaroSprite* piece) {
    if (!piece || !piece->canRemake())
        return;
    const size_t typeId = static_cast<size_t>(piece->getTypeId());
    if (typeId >= m_kept.size())
        m_kept.resize(typeId + 1);
    std::vector<eng::RefPtr<MosaroSprite>>& kept = m_kept[typeId];
    if (kept.size() < MAX_PER_TYPE)
        kept.emplace_back(piece);
}

void PiecePool::clear() {
    m_kept.clear();
}

size_t PiecePool::size() const {
    size_t n = 0;
    for (const auto& kept : m_kept)
        n += kept.size();
    return n;
}
