#include "PiecePool.h"

#include "MosaroSprite.h"

#include "platform/FileUtils.h"

#include <utility>

PiecePool::PiecePool() = default;
PiecePool::~PiecePool() = default;

namespace {
uint32_t quickKeyOf(const std::string& name) {
    if (name.empty())
        return 0;
    return static_cast<uint32_t>(name.size()) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(name.front())) << 8 |
           static_cast<unsigned char>(name.back());
}
} // namespace

int PiecePool::typeIdOfName(const std::string& type) {
    const uint32_t quick = quickKeyOf(type);
    for (const Name& known : m_names)
        if (known.quick == quick && known.name == type)
            return known.typeId;
    // Interned now, as the new piece of a first name would intern it.
    const int typeId = typeIdOf(type);
    m_names.push_back({quick, typeId, type});
    return typeId;
}

PiecePool::Pieces& PiecePool::keptOfNew(size_t index) {
    m_kept.resize(index + 1);
    return m_kept[index];
}

MosaroSprite* PiecePool::node(const MOSAROELEMENT& element, int row, int column, int bombTime,
                              ROWCOLPROPTYPE propType) {
    return node(typeIdOfName(element.type), element.type, element.attributes, row, column, bombTime, propType);
}

MosaroSprite* PiecePool::node(int typeId, const std::string& type, int32_t attributes, int row, int column,
                              int bombTime, ROWCOLPROPTYPE propType) {
    Pieces& kept = keptOf(typeId);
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
        piece->remake(attributes, row, column, propType);
        // As a new piece: the caller's only reference is the autorelease pool's.
        piece->retain();
        piece->autorelease();
        return piece.get();
    }
    return MosaroSprite::node({type, attributes}, row, column, bombTime, propType);
}

void PiecePool::give(MosaroSprite* piece) {
    if (!piece || !piece->canRemake())
        return;
    Pieces& kept = keptOf(piece->getTypeId());
    if (kept.size() < MAX_PER_TYPE)
        kept.emplace_back(piece);
}

void PiecePool::clear() {
    m_kept.clear();
}

size_t PiecePool::size() const {
    size_t n = 0;
    for (const Pieces& kept : m_kept)
        n += kept.size();
    return n;
}
