// Pieces taken off the board, kept to be made again for a later refill or the next play
// instead of being read from their layouts anew (the automatic player makes some fifteen
// pieces a move, and all the pieces of a board for every play).
//
// A kept piece is made again only when nothing but the pool holds it any more: no parent,
// no list of the board, no action (the action manager holds the nodes it moves), no
// call-back that kept it. Nothing can then tell it from a new piece. Only pieces that can
// be made again are kept (MosaroSprite::canRemake: plain views, read while assets are
// fixed and in the present lookup generation), so the views come from the files as they
// are now. Building a piece draws no random number, so a refill draws the same numbers
// whether its pieces are new or made again.
//
// Depends on the piece (MosaroSprite) and the engine's file layer.
#pragma once

#include "ElementDefine.h"

#include "base/RefPtr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MosaroSprite;

class PiecePool {
  public:
    PiecePool();
    ~PiecePool();
    PiecePool(const PiecePool&) = delete;
    PiecePool& operator=(const PiecePool&) = delete;

    // A piece as MosaroSprite::node makes it (autoreleased): a kept one of the type made
    // again when there is one free, otherwise a new one.
    MosaroSprite* node(const MOSAROELEMENT& element, int row, int column, int bombTime,
                       ROWCOLPROPTYPE propType);
    // The same for a type whose interned number (typeIdOf) the caller knows.
    MosaroSprite* node(int typeId, const std::string& type, int32_t attributes, int row, int column,
                       int bombTime, ROWCOLPROPTYPE propType);
    // Keeps a piece just taken off the board with cleanup; one that cannot be made again
    // is let go.
    void give(MosaroSprite* piece);
    // Lets every kept piece go.
    void clear();
    size_t size() const;

    // Kept pieces of one type at most (a board of one colour fills the rest anew).
    static constexpr size_t MAX_PER_TYPE = 96;

  private:
    using Pieces = std::vector<eng::RefPtr<MosaroSprite>>;
    // The kept pieces of a type, by its interned number (typeIdOf), made when first needed
    // (every piece made or given asks: the list is there but for the first of a type).
    Pieces& keptOf(int typeId) {
        const size_t index = static_cast<size_t>(typeId);
        return index < m_kept.size() ? m_kept[index] : keptOfNew(index);
    }
    Pieces& keptOfNew(size_t index);
    // The interned number of a type name asked for (a board has a handful): the names met so
    // far, each with a number made of its length and its first and last letters that tells
    // most names apart before their letters are compared.
    int typeIdOfName(const std::string& type);

    struct Name {
        uint32_t quick;
        int typeId;
        std::string name;
    };
    std::vector<Name> m_names;
    std::vector<Pieces> m_kept;
};
