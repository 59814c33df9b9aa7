#include "gamelayer/GameLayerAI.h"

#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "gamelayer/GameLayer.h"
#include "gamelayer/GameLayerUtil.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>

namespace {
// Neighbours in the order every rule tries them: left, right, up, down.
constexpr int STEPS[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
// The reach of the swaps canRemovedByMatch3 tries around its target (Manhattan distance).
constexpr int SWAP_REACH = 3;
// Specials on the board from which the rule stops making more and spends them.
constexpr int ENOUGH_SPECIALS = 4;
// Pieces of one kind that make a line.
constexpr int LINE = 3;

// The pieces of one kind, as MosaroSprite::isSameKind tells them, from their type numbers
// and attribute masks.
inline bool sameKind(int typeIdA, int32_t attributesA, int typeIdB, int32_t attributesB) {
    if (typeIdA == typeIdB) return true;
    if (((attributesA | attributesB) & FLAG_BOMB) == 0) return false;
    return isSameKindOfTypeIds(typeIdA, attributesA, typeIdB, attributesB);
}

// A line along one board line (a row, or a column) from lo to hi at `at` across it reaches
// the cell whose place across is targetAt and along targetAlong: a piece of it stands on
// the cell or next to it.
inline bool segmentReaches(int at, int lo, int hi, int targetAt, int targetAlong) {
    const int apart = std::abs(at - targetAt);
    if (apart == 0) return targetAlong >= lo - 1 && targetAlong <= hi + 1;
    return apart == 1 && targetAlong >= lo && targetAlong <= hi;
}

// GameLayer::pieceAt, inline: the piece in the cell, nullptr off the board.
inline MosaroSprite* cellPiece(const GameLayer& layer, int row, int column) {
    return layer.isInBoard(row, column) ? layer.pieces[layer.cellIndex(row, column)].get() : nullptr;
}

// Two pieces as GameLayerUtil::swapInMatrix leaves them after exchanging them, seen without
// touching the matrix: what each cell holds and the cell each piece's row and column fields
// name. When the swap would refuse (a piece missing or fixed, or a cell off the board), the
// board is seen as it stands. The chains are GameLayerUtil's chains of the moved piece on
// that board: the piece first, then its kind to the right (downwards), then to the left
// (upwards); only a basic piece starts a run.
class Exchange {
public:
    // The moved piece's own row and column fields are given (read once for all its partners).
    Exchange(const GameLayer& layer, MosaroSprite* moved, int movedRow, int movedColumn, MosaroSprite* partner)
        : m_layer(layer), m_moved(moved), m_partner(partner), m_movedRow(movedRow), m_movedColumn(movedColumn) {
        if (!moved || !partner || !moved->canMove() || !partner->canMove()) return;
        const int ra = movedRow, ca = movedColumn;
        const int rb = partner->getRow(), cb = partner->getColumn();
        if (!layer.isInBoard(ra, ca) || !layer.isInBoard(rb, cb)) return;
        m_done = true;
        m_movedRow = rb;
        m_movedColumn = cb;
        m_partnerRow = ra;
        m_partnerColumn = ca;
        m_movedCell = layer.cellIndex(rb, cb);
        m_partnerCell = layer.cellIndex(ra, ca);
    }
    // The board as it stands.
    explicit Exchange(const GameLayer& layer) : m_layer(layer), m_moved(nullptr), m_partner(nullptr) {}

    bool done() const { return m_done; }

    void cellOf(const MosaroSprite* piece, int& row, int& column) const {
        if (piece == m_moved) {
            row = m_movedRow;
            column = m_movedColumn;
        } else if (m_done && piece == m_partner) {
            row = m_partnerRow;
            column = m_partnerColumn;
        } else {
            row = piece->getRow();
            column = piece->getColumn();
        }
    }

    // The moved piece's chain that way has LINE pieces or more.
    bool lines(bool horizontal) const {
        if (!m_moved->isBasicType()) return false;
        const int dr = horizontal ? 0 : 1, dc = horizontal ? 1 : 0;
        const int ahead = walk(dr, dc, nullptr, LINE - 1);
        return ahead + 1 >= LINE || ahead + 1 + walk(-dr, -dc, nullptr, LINE - 1 - ahead) >= LINE;
    }

    int chain(bool horizontal, std::vector<MosaroSprite*>& out) const {
        out.clear();
        out.push_back(m_moved);
        if (!m_moved->isBasicType()) return 1;
        const int dr = horizontal ? 0 : 1, dc = horizontal ? 1 : 0;
        walk(dr, dc, &out, -1);
        walk(-dr, -dc, &out, -1);
        return static_cast<int>(out.size());
    }

    // The moved piece stands where the piece does (both as the exchange leaves them).
    bool movedStandsOn(const MosaroSprite* piece) const {
        int row = 0, column = 0;
        cellOf(piece, row, column);
        return row == m_movedRow && column == m_movedColumn;
    }

private:
    MosaroSprite* at(int row, int column) const {
        const int i = m_layer.cellIndex(row, column);
        if (m_done) {
            if (i == m_movedCell) return m_moved;
            if (i == m_partnerCell) return m_partner;
        }
        return m_layer.pieces[i].get();
    }

    // The pieces of the moved piece's kind met walking from its cell by (dr, dc), counted up
    // to the limit (none: -1).
    int walk(int dr, int dc, std::vector<MosaroSprite*>* out, int limit) const {
        int row = m_movedRow, column = m_movedColumn;
        int count = 0;
        while (count != limit) {
            row += dr;
            column += dc;
            if (!m_layer.isInBoard(row, column)) return count;
            MosaroSprite* next = at(row, column);
            if (!next || !m_moved->isSameKind(next)) return count;
            if (out) out->push_back(next);
            ++count;
        }
        return count;
    }

    const GameLayer& m_layer;
    MosaroSprite* m_moved;
    MosaroSprite* m_partner;
    // The moved piece's cell (where its fields put it, exchanged or not), the partner's.
    int m_movedRow = 0, m_movedColumn = 0, m_partnerRow = 0, m_partnerColumn = 0;
    bool m_done = false;
    int m_movedCell = -1, m_partnerCell = -1;
};

// isMatch3ChainsNeighbor on the board as the exchange leaves it; neighbourCounts tells
// whether the target's type is removed by matches next to it.
bool chainReaches(const Exchange& board, const MosaroSprite* target, bool neighbourCounts,
                  const std::vector<MosaroSprite*>& chain) {
    if (!target || chain.empty()) return false;
    int row = 0, column = 0;
    board.cellOf(target, row, column);
    int r = 0, c = 0;
    if (neighbourCounts) {
        for (const MosaroSprite* p : chain) {
            board.cellOf(p, r, c);
            if (std::abs(r - row) + std::abs(c - column) <= 1) return true;
        }
        return false;
    }
    board.cellOf(chain.front(), r, c);
    return r == row && c == column;
}

// canRemovedByMatch3's question for one exchange whose moved piece lines up across, down or
// both: the moved piece's horizontal, else its vertical line reaches the target.
bool lineReaches(const Exchange& board, const MosaroSprite* target, bool across, bool down,
                 std::vector<MosaroSprite*>& chain) {
    for (bool horizontal : {true, false})
        if (horizontal ? across : down) {
            board.chain(horizontal, chain);
            if (chainReaches(board, target, true, chain)) return true;
        }
    return false;
}
} // namespace

inline bool GameLayerAI::isUsableSpecial(const MosaroSprite* piece) {
    return piece && piece->isPropType() && !(piece->getAttributes() & FLAG_BUBBLE) && !piece->getIsNeedRemove();
}

int GameLayerAI::updateAIOperation() {
    GameLayer& layer = *m_layer;
    const Choosing choosing(*this);
    static_assert(BORDER >= SWAP_REACH, "the swap diamond stays on the grid");

    // The board's read (readBoard) gave the obstacles of every cell and whether any special
    // could be fired at all. Until an action is taken the board stays as it is (a question
    // that finds nothing changes nothing, and a swap that makes no line puts its pieces
    // back), so the answers hold for every step below.
    const size_t cells = std::min(layer.pieces.size(), m_obstacles.size());
    unsigned present = m_obstaclesPresent;
    const bool specials = m_anyUsableSpecial;
    // Without a special nothing is cleared by one.
    auto byProp = [this, specials](MosaroSprite* piece) { return specials && clearByProp(piece); };

    // Copies: an action changes the lists it came from.
    const GameLayer::PieceList monsters = layer.eatPropMonsters;
    for (const GameLayer::PieceRef& monster : monsters)
        if (clearByMatch3(monster.get())) return 1;
    for (const GameLayer::PieceRef& monster : monsters)
        if (byProp(monster.get())) return 0;

    const GameLayer::PieceList bombs = layer.bombs;
    for (const GameLayer::PieceRef& bomb : bombs) {
        if (byProp(bomb.get())) return 0;
        Match3Group move;
        if (findMove(bomb.get(), move) && makeSwap(move.first, move.second)) return 1;
    }

    // The board's obstacles in board order, one kind after the other.
    if (!specials) present &= ~ICE2; // double ice only goes by a special
    for (Obstacle kind : {SHELL, FULL_TANK, ICE, BUBBLE, ICE2}) {
        if (!(present & kind)) continue;
        for (size_t i = 0; i < cells; ++i) {
            if (!(m_obstacles[i] & kind)) continue;
            const GameLayer::PieceRef piece = layer.pieces[i]; // alive while an action changes the board
            if (byProp(piece.get())) return 0;
            if (kind != ICE2 && clearByMatch3(piece.get())) return 1;
        }
    }
    return updateBaseAIRule();
}

int GameLayerAI::updateBaseAIRule() {
    GameLayer& layer = *m_layer;
    const Choosing choosing(*this);

    std::vector<MosaroSprite*>& specials = m_specials;
    specials.clear();
    for (int row = layer.rows - 1; row >= 0; --row) {
        if (m_gridExact) {
            // The row's usable specials as the board's read found them, left to right.
            for (uint64_t cells = m_usableSpecials[static_cast<size_t>(row + MASK_PAD)]; cells; cells &= cells - 1)
                specials.push_back(m_grid[static_cast<size_t>(gridIndex(row, __builtin_ctzll(cells) - MASK_PAD))].piece);
            continue;
        }
        for (int column = 0; column < layer.columns; ++column) {
            MosaroSprite* piece = layer.pieces[layer.cellIndex(row, column)].get();
            if (isUsableSpecial(piece)) specials.push_back(piece);
        }
    }

    const int missing = getUnfinishedTargets(m_unfinished);
    auto isUnfinished = [this](int typeId) {
        return std::find(m_unfinished.begin(), m_unfinished.end(), typeId) != m_unfinished.end();
    };
    const bool hurry = layer.restMove < missing / 3.0 - 2 || layer.restMove < 4;

    int composeTypeId = -1; // the type of the last piece that could be made into a special
    if (!hurry && specials.size() < ENOUGH_SPECIALS) {
        // canCompose looks only at the piece's type and prop bit, the number of unlocked
        // specials and the armed colour, so each pair is asked once while those stay.
        const int composeCount = GameLayerUtil::getComposeCount();
        if (!m_composeAnswers || m_composeAnswers->count != composeCount ||
            m_composeAnswers->composeFor != layer.composeType) {
            // The answers of an earlier pair are kept: the armed colour comes back often.
            m_composeAnswers = nullptr;
            for (ComposeAnswers& kept : m_composeSets)
                if (kept.count == composeCount && kept.composeFor == layer.composeType) m_composeAnswers = &kept;
            if (!m_composeAnswers) {
                if (m_composeSets.size() >= COMPOSE_SETS) m_composeSets.clear();
                m_composeSets.push_back(ComposeAnswers{layer.composeType, composeCount, {}});
                m_composeAnswers = &m_composeSets.back();
            }
        }
        if (m_gridExact) {
            // Row by row, the composable fish that line up by an exchange, left to right;
            // the remembered type is that of the last composable fish on the board.
            findComposable();
            int lastRow = -1;
            uint64_t lastRowCells = 0;
            for (int row = 0; row < layer.rows; ++row) {
                const uint64_t composable = m_composable[static_cast<size_t>(row + MASK_PAD)];
                if (!composable) continue;
                lastRow = row;
                lastRowCells = composable;
                for (uint64_t cells = composable & movesInRow(row).lines; cells; cells &= cells - 1) {
                    MosaroSprite* piece = m_grid[static_cast<size_t>(gridIndex(row, __builtin_ctzll(cells) - MASK_PAD))].piece;
                    Match3Group move;
                    if (findMove(piece, move) && makeSwap(move.first, move.second)) return 1;
                }
            }
            if (lastRow >= 0)
                composeTypeId =
                    m_grid[static_cast<size_t>(gridIndex(lastRow, 63 - __builtin_clzll(lastRowCells) - MASK_PAD))].typeId;
        } else {
            for (size_t i = 0; i < layer.pieces.size(); ++i) {
                MosaroSprite* piece = layer.pieces[i].get();
                // Only a fish can be made into a special (a special shares its own prop type).
                if (!piece || !piece->isBasicType() || !composeAnswer(piece)) continue;
                composeTypeId = piece->getTypeId();
                Match3Group move;
                if (findMove(piece, move) && makeSwap(move.first, move.second)) return 1;
            }
        }
    }

    if (!specials.empty() &&
        ((composeTypeId >= 0 && isUnfinished(composeTypeId)) || hurry || specials.size() >= ENOUGH_SPECIALS)) {
        static const int HAT_ID = typeIdOf(TYPE_COMPOSE5);
        MosaroSprite* chosen = specials.front();
        for (MosaroSprite* special : specials)
            if (special->getTypeId() == HAT_ID) {
                chosen = special;
                break;
            }
        aiUseProp(chosen);
        return 0;
    }

    // The first move of the first unfinished type (in name order) that has one, else the first
    // move of the first type that has one. Each type's moves are looked for only when its
    // turn comes: a swap that makes no line leaves the board as it was.
    getBasicTypes(m_types);
    for (TypeMove& type : m_types)
        if (isUnfinished(type.typeId) && firstMoveOf(type) && makeSwap(type.move.first, type.move.second)) return 1;
    for (TypeMove& type : m_types)
        if (firstMoveOf(type)) {
            if (makeSwap(type.move.first, type.move.second)) return 1;
            break;
        }
    // No swap and no special to spend: the game's own dead-board rule shuffles (and ends a
    // boss level jammed with ice).
    layer.runDeadBoardCheck();
    return 0;
}

bool GameLayerAI::findMove(MosaroSprite* piece, Match3Group& move) const {
    move = Match3Group();
    // Only a basic piece has a chain longer than itself.
    if (!piece || !piece->canMove() || !piece->isBasicType()) return false;
    const GameLayer& layer = *m_layer;
    const int row = piece->getRow(), column = piece->getColumn();
    const Trials& trials = trialsOf(piece, row, column);
    if (!(trials.any & (LINE_ACROSS | LINE_DOWN))) return false;
    bool found = false;
    for (int s = 0; s < 4; ++s)
        if (trials.steps[s] & (LINE_ACROSS | LINE_DOWN)) {
            move = {piece, cellPiece(layer, row + STEPS[s][0], column + STEPS[s][1])};
            found = true;
        }
    return found;
}

namespace {
constexpr uint64_t bit(int i) { return uint64_t(1) << i; }

// The ones right above and right below bit i.
inline int onesAbove(uint64_t t, int i) { return __builtin_ctzll(~(t >> (i + 1))); }
inline int onesBelow(uint64_t t, int i) {
    const uint64_t zeros = ~t & (bit(i) - 1);
    return zeros ? i - 1 - (63 - __builtin_clzll(zeros)) : i;
}

// The moved piece's mask along a board line once it has moved from bit `from` to bit `to`:
// its old cell holds what stood where it went.
constexpr uint64_t exchanged(uint64_t w, int from, int to) {
    return (w & ~bit(from) & ~bit(to)) | bit(to) | ((w >> to & 1) << from);
}
// The ones of bit b in the rows met walking from row `from` by dr; row `swapped` reads as
// swappedBit. The empty padding rows end the walk.
inline int onesAlong(const uint64_t* rows, int from, int dr, int b, int swapped, uint64_t swappedBit) {
    int count = 0;
    for (int r = from + dr;; r += dr, ++count)
        if (!(r == swapped ? swappedBit : rows[r] >> b & 1)) return count;
}
// Any two neighbours of one kind with bit i of the mask either side of it or on one side:
// a line through bit i once it is of the kind too.
constexpr uint64_t pairsAround(uint64_t t) { return (t << 2 & t << 1) | (t << 1 & t >> 1) | (t >> 1 & t >> 2); }

inline size_t kindOf(int typeId, int32_t attributes) {
    return static_cast<size_t>(typeId) * 2 + ((attributes & FLAG_BOMB) ? 1 : 0);
}
} // namespace

inline const uint64_t* GameLayerAI::lineMasksOf(size_t kind) const {
    if (!(kind & 1) && !m_bombKinds && kind < m_kindStamps.size() && m_kindStamps[kind] == m_stamp)
        return &m_ownRows[kind * static_cast<size_t>(m_gridRows + 2 * MASK_PAD)] + MASK_PAD;
    return lineMasks(kind);
}

inline const GameLayerAI::Trials& GameLayerAI::trialsOf(MosaroSprite* piece, int row, int column) const {
    const GameLayer& layer = *m_layer;
    if (!m_choosing || !layer.isInBoard(row, column)) {
        workOutTrials(piece, row, column, m_scratchTrials);
        return m_scratchTrials;
    }
    Trials& trials = m_trials[static_cast<size_t>(layer.cellIndex(row, column))];
    if (trials.stamp != m_stamp || trials.piece != piece) {
        workOutTrials(piece, row, column, trials);
        trials.stamp = m_stamp;
    }
    return trials;
}

void GameLayerAI::workOutTrials(MosaroSprite* piece, int row, int column, Trials& trials) const {
    const GameLayer& layer = *m_layer;
    trials.piece = piece;
    // The grid answers for a movable basic piece in its own cell (the only pieces the rules
    // try).
    if (gridAnswers(row, column) && m_grid[static_cast<size_t>(gridIndex(row, column))].piece == piece &&
        piece->canMove() && piece->isBasicType()) {
        movesOf(row, column, trials);
        return;
    }
    trials.any = 0;
    for (int s = 0; s < 4; ++s) {
        unsigned char bits = 0;
        MosaroSprite* neighbour = cellPiece(layer, row + STEPS[s][0], column + STEPS[s][1]);
        if (neighbour && neighbour->canMove()) {
            const Exchange board(layer, piece, row, column, neighbour);
            if (board.done()) bits |= EXCHANGED;
            if (board.lines(true)) bits |= LINE_ACROSS;
            if (board.lines(false)) bits |= LINE_DOWN;
        }
        trials.steps[s] = bits;
        trials.any |= bits;
    }
}

const GameLayerAI::RowMoves& GameLayerAI::movesInRow(int r) const {
    // For every movable basic piece of the row and each neighbour, at once for the row's
    // pieces of one kind: whether the exchange is made and whether the piece then lines up
    // across and down. Bits are cells as in the masks; L is the kind's line mask by row, A
    // its piece's row; an exchange along the row puts the partner (the bit of the cell it
    // took) in the piece's old cell, one along the column likewise. Worked out once per
    // choice, when a question first looks at the row.
    const size_t maskRow = static_cast<size_t>(r + MASK_PAD);
    RowMoves& m = m_moves[maskRow];
    if (m_moveStamps[maskRow] == m_stamp) return m;
    m_moveStamps[maskRow] = m_stamp;
    m = RowMoves();
    const size_t rowCount = static_cast<size_t>(m_gridRows + 2 * MASK_PAD);
    const uint64_t* movable = m_movable.data() + MASK_PAD;
    const uint64_t movableBasic = m_movableBasic[maskRow];
    // Gathered in locals: the stores into m could otherwise alias the masks read.
    uint64_t across[4] = {}, down[4] = {};
    const uint64_t* own = m_ownRows.data() + maskRow;
    for (const size_t kind : m_kindsOnBoard) {
        const uint64_t pieces = own[kind * rowCount] & movableBasic;
        if (!pieces) continue;
        const uint64_t* L = lineMasksOf(kind);
        const uint64_t A = L[r];
        const uint64_t u3 = L[r - 3], u2 = L[r - 2], u1 = L[r - 1], d1 = L[r + 1], d2 = L[r + 2], d3 = L[r + 3];
        // Lines down through a cell of this row, were it of the kind.
        const uint64_t V = (u2 & u1) | (u1 & d1) | (d1 & d2);
        // Left, right, up, down (STEPS).
        across[0] |= pieces & ((A << 3 & A << 2) | (A << 2 & A << 1) | (A << 1 & A >> 1));
        down[0] |= pieces & V << 1;
        across[1] |= pieces & ((A << 1 & A >> 1) | (A >> 1 & A >> 2) | (A >> 2 & A >> 3));
        down[1] |= pieces & V >> 1;
        across[2] |= pieces & pairsAround(u1);
        down[2] |= pieces & ((u3 & u2) | (u2 & u1) | (u1 & d1));
        across[3] |= pieces & pairsAround(d1);
        down[3] |= pieces & ((d3 & d2) | (d2 & d1) | (d1 & u1));
    }
    // Only an exchange with a neighbour that can move is tried at all.
    const uint64_t with[4] = {movable[r] << 1, movable[r] >> 1, movable[r - 1], movable[r + 1]};
    for (int s = 0; s < 4; ++s) {
        m.exchanged[s] = movableBasic & with[s];
        m.across[s] = across[s] & m.exchanged[s];
        m.down[s] = down[s] & m.exchanged[s];
        m.lines |= m.across[s] | m.down[s];
    }
    return m;
}

void GameLayerAI::movesOf(int row, int column, Trials& trials) const {
    const RowMoves& m = movesInRow(row);
    const int b = column + MASK_PAD;
    trials.any = 0;
    for (int s = 0; s < 4; ++s) {
        const unsigned bits = (m.exchanged[s] >> b & 1) * EXCHANGED | (m.across[s] >> b & 1) * LINE_ACROSS |
                              (m.down[s] >> b & 1) * LINE_DOWN;
        trials.steps[s] = static_cast<unsigned char>(bits);
        trials.any |= static_cast<unsigned char>(bits);
    }
}

void GameLayerAI::growKinds(size_t kind) const {
    if (kind < m_kindStamps.size()) return;
    const size_t rows = static_cast<size_t>(m_gridRows + 2 * MASK_PAD);
    const size_t kinds = std::max(kind + 1, 2 * m_kindStamps.size());
    m_kindStamps.resize(kinds, 0);
    m_lineStamps.resize(kinds, 0);
    m_kindCounts.resize(kinds, 0);
    m_listed.resize(kinds, 0);
    m_ownRows.resize(kinds * rows, 0);
    m_lineRows.resize(kinds * rows, 0);
}

void GameLayerAI::useKind(size_t kind) const {
    growKinds(kind);
    if (m_kindStamps[kind] == m_stamp) return;
    // A kind the read did not list has no cells: its own masks are empty.
    m_kindStamps[kind] = m_stamp;
    if (!m_listed[kind]) {
        m_listed[kind] = 1;
        m_kindsOnBoard.push_back(kind);
    }
    if (kind & 1) ++m_bombKinds;
}

const uint64_t* GameLayerAI::lineMasks(size_t kind) const {
    if (kind >= m_kindStamps.size() || m_kindStamps[kind] != m_stamp) useKind(kind);
    const size_t rowCount = static_cast<size_t>(m_gridRows + 2 * MASK_PAD);
    // Without a bomb kind a piece is of one kind only with its own type.
    if (!(kind & 1) && !m_bombKinds) return &m_ownRows[kind * rowCount] + MASK_PAD;
    uint64_t* lines = &m_lineRows[kind * rowCount];
    if (m_lineStamps[kind] != m_stamp) {
        m_lineStamps[kind] = m_stamp;
        // A kind used later in the choice has no cells on the board: the masks stay right.
        std::fill_n(lines, rowCount, 0);
        const int typeId = static_cast<int>(kind / 2);
        const int32_t bomb = (kind & 1) ? FLAG_BOMB : 0;
        for (const size_t other : m_kindsOnBoard) {
            if (!sameKind(typeId, bomb, static_cast<int>(other / 2), (other & 1) ? FLAG_BOMB : 0)) continue;
            const uint64_t* own = &m_ownRows[other * rowCount];
            for (size_t r = 0; r < rowCount; ++r) lines[r] |= own[r];
        }
    }
    // Indexed by the row itself: MASK_PAD empty rows lie before the first and after the last.
    return lines + MASK_PAD;
}

const uint64_t* GameLayerAI::ownRows(size_t kind) const {
    if (kind >= m_kindStamps.size() || m_kindStamps[kind] != m_stamp) return nullptr;
    return &m_ownRows[kind * static_cast<size_t>(m_gridRows + 2 * MASK_PAD)] + MASK_PAD;
}

inline bool GameLayerAI::usableSpecialOf(const MosaroSprite& piece, int32_t attributes) {
    return maskIsPropType(attributes) && !(attributes & FLAG_BUBBLE) && !piece.getIsNeedRemove();
}

inline unsigned GameLayerAI::obstaclesOf(const MosaroSprite& piece, int typeId, int32_t attributes,
                                         const ObstacleIds& ids) {
    unsigned bits = 0;
    if (attributes & (FLAG_SHELL | FLAG_MINIFISHTANK | FLAG_BUBBLE)) {
        if (maskIsShell(attributes)) bits |= SHELL;
        if (maskIsMiniFishTank(attributes) && piece.isFull()) bits |= FULL_TANK;
        if (attributes & FLAG_BUBBLE) bits |= BUBBLE;
    }
    if (typeId == ids.ice) bits |= ICE;
    if (typeId == ids.ice2 || typeId == ids.ice2Terrain) bits |= ICE2;
    return bits;
}

void GameLayerAI::readBoard() const {
    readChangedCells();
    if (!m_layer->verifySkips) return;
    // The kept copy against one read in every cell.
    const std::vector<Cell> grid = m_grid;
    const std::vector<unsigned char> obstacles = m_obstacles;
    const unsigned present = m_obstaclesPresent;
    const bool anyUsable = m_anyUsableSpecial, exact = m_gridExact;
    const std::vector<uint64_t> rowMasks[] = {m_movable, m_movableBasic, m_basic, m_basicProp, m_usableSpecials};
    // The kinds listed with their own masks, in number order.
    auto listedKinds = [this] {
        const size_t rowCount = static_cast<size_t>(m_gridRows + 2 * MASK_PAD);
        std::vector<std::pair<size_t, std::vector<uint64_t>>> kinds;
        for (const size_t kind : m_kindsOnBoard) {
            const uint64_t* own = m_ownRows.data() + kind * rowCount;
            kinds.emplace_back(kind, std::vector<uint64_t>(own, own + rowCount));
        }
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    };
    const auto kinds = listedKinds();
    const int bombKinds = m_bombKinds;
    m_copyValid = false;
    readChangedCells();
    const auto kindsNow = listedKinds();
    const std::vector<uint64_t>* rowMasksNow[] = {&m_movable, &m_movableBasic, &m_basic, &m_basicProp, &m_usableSpecials};
    bool same = exact == m_gridExact && grid == m_grid && obstacles == m_obstacles && present == m_obstaclesPresent &&
                anyUsable == m_anyUsableSpecial && kinds == kindsNow && bombKinds == m_bombKinds;
    for (int i = 0; i < 5; ++i) same = same && rowMasks[i] == *rowMasksNow[i];
    ++m_layer->skipChecks;
    if (!same) ++m_layer->skipMismatches;
}

// (Inlined: the read's loop calls it for every changed cell.)
__attribute__((always_inline)) inline void GameLayerAI::replaceCell(size_t cell, int row, int column,
                                                                    MosaroSprite* piece, Cell& kept,
                                                                    const ObstacleIds& ids) const {
    CellNote& note = m_notes[cell];
    const size_t maskRow = static_cast<size_t>(row + MASK_PAD);
    const size_t rowCount = static_cast<size_t>(m_gridRows + 2 * MASK_PAD);
    const uint64_t at = bit(column + MASK_PAD);
    // What the piece adds to the copy (nothing for an empty cell).
    CellNote now;
    unsigned obstacles = 0;
    if (piece) {
        const int typeId = piece->getTypeId();
        const int32_t attributes = piece->getAttributes();
        kept = Cell{piece, typeId, attributes};
        obstacles = obstaclesOf(*piece, typeId, attributes, ids);
        const bool usable = usableSpecialOf(*piece, attributes);
        if (usable) now.flags |= USABLE;
        if (piece->getRow() != row || piece->getColumn() != column || typeId < 0) {
            // The grid does not answer while such a piece stands on the board.
            now.flags |= STRANGER;
        } else {
            now.kind = static_cast<int>(kindOf(typeId, attributes));
            if (maskIsBasicType(attributes)) now.flags |= maskIsPropType(attributes) ? BASIC | BASIC_PROP : BASIC;
            if (maskCanMove(attributes)) now.flags |= maskIsBasicType(attributes) ? MOVABLE | MOVABLE_BASIC : MOVABLE;
            if (usable) now.flags |= USABLE_ROW;
        }
    } else {
        kept = Cell();
    }
    // The cell's old part out and the new one in, where they differ.
    if (const unsigned old = m_obstacles[cell]; old != obstacles) {
        for (int b = 0; b < OBSTACLE_BITS; ++b)
            m_obstacleCounts[b] += static_cast<int>(obstacles >> b & 1) - static_cast<int>(old >> b & 1);
        m_obstacles[cell] = static_cast<unsigned char>(obstacles);
    }
    if (const unsigned changed = (note.flags ^ now.flags) & 0xffu) {
        if (changed & USABLE) m_usableCount += (now.flags & USABLE) ? 1 : -1;
        if (changed & STRANGER) m_strangers += (now.flags & STRANGER) ? 1 : -1;
        auto flip = [&](unsigned flag, std::vector<uint64_t>& rows) {
            if (changed & flag) rows[maskRow] ^= at;
        };
        flip(MOVABLE, m_movable);
        flip(MOVABLE_BASIC, m_movableBasic);
        flip(BASIC, m_basic);
        flip(BASIC_PROP, m_basicProp);
        flip(USABLE_ROW, m_usableSpecials);
    }
    if (note.kind != now.kind) {
        if (note.kind >= 0) {
            const size_t kind = static_cast<size_t>(note.kind);
            m_ownRows[kind * rowCount + maskRow] &= ~at;
            --m_kindCounts[kind];
        }
        if (now.kind >= 0) {
            const size_t kind = static_cast<size_t>(now.kind);
            if (kind >= m_kindStamps.size()) growKinds(kind);
            m_ownRows[kind * rowCount + maskRow] |= at;
            if (m_kindCounts[kind]++ == 0 && !m_listed[kind]) {
                m_listed[kind] = 1;
                m_kindsOnBoard.push_back(kind);
            }
        }
    }
    note = now;
}

void GameLayerAI::readChangedCells() const {
    const GameLayer& layer = *m_layer;
    if (layer.rows != m_gridRows || layer.columns != m_gridColumns) {
        m_gridRows = layer.rows;
        m_gridColumns = layer.columns;
        m_gridWidth = std::max(0, layer.columns) + 2 * BORDER;
        m_copyValid = false;
    }
    static const ObstacleIds ids = {typeIdOf(TYPE_ICE), typeIdOf(TYPE_ICE2), typeIdOf(TYPE_ICE2MAGICTERRAIN)};
    const size_t cells = layer.pieces.size();
    const bool fits = layer.rows > 0 && layer.columns > 0 && layer.rows <= MASK_SIDE && layer.columns <= MASK_SIDE &&
                      cells == static_cast<size_t>(layer.rows) * static_cast<size_t>(layer.columns);
    if (!fits) {
        // No grid: only the obstacles, from every cell.
        m_copyValid = false;
        m_gridExact = false;
        m_kindsOnBoard.clear();
        m_bombKinds = 0;
        m_obstacles.assign(cells, 0);
        m_obstaclesPresent = 0;
        m_anyUsableSpecial = false;
        for (size_t i = 0; i < cells; ++i)
            if (const MosaroSprite* piece = layer.pieces[i].get()) {
                const unsigned bits = obstaclesOf(*piece, piece->getTypeId(), piece->getAttributes(), ids);
                m_obstacles[i] = static_cast<unsigned char>(bits);
                m_obstaclesPresent |= bits;
                if (usableSpecialOf(*piece, piece->getAttributes())) m_anyUsableSpecial = true;
            }
        return;
    }
    const size_t rowCount = static_cast<size_t>(layer.rows + 2 * MASK_PAD);
    if (!m_copyValid) {
        // An empty board: every cell holding a piece reads as changed.
        m_grid.assign(static_cast<size_t>(m_gridWidth) * static_cast<size_t>(layer.rows + 2 * BORDER), Cell());
        m_notes.assign(cells, CellNote());
        m_obstacles.assign(cells, 0);
        for (std::vector<uint64_t>* rows : {&m_movable, &m_movableBasic, &m_basic, &m_basicProp, &m_usableSpecials})
            rows->assign(rowCount, 0);
        m_ownRows.assign(m_kindStamps.size() * rowCount, 0);
        m_lineRows.assign(m_kindStamps.size() * rowCount, 0);
        m_kindCounts.assign(m_kindStamps.size(), 0);
        m_listed.assign(m_kindStamps.size(), 0);
        m_kindsOnBoard.clear();
        std::fill(std::begin(m_obstacleCounts), std::end(m_obstacleCounts), 0);
        m_usableCount = m_strangers = 0;
        m_copyValid = true;
    }
    if (m_moves.size() != rowCount) {
        m_moves.assign(rowCount, RowMoves());
        m_moveStamps.assign(rowCount, 0);
    }
    const uint64_t seen = m_seenRevision;
    m_seenRevision = BoardRevision::cells();
    const int columns = layer.columns;
    for (int row = 0; row < layer.rows; ++row) {
        const size_t first = static_cast<size_t>(layer.cellIndex(row, 0));
        const auto* from = &layer.pieces[first];
        Cell* kept = &m_grid[static_cast<size_t>(gridIndex(row, 0))];
        for (int column = 0; column < columns; ++column) {
            MosaroSprite* piece = from[column].get();
            Cell& was = kept[column];
            if (piece == was.piece &&
                (!piece || (piece->cellsStamp() <= seen && !(was.attributes & FLAG_MINIFISHTANK))))
                continue;
            replaceCell(first + static_cast<size_t>(column), row, column, piece, was, ids);
        }
    }
    // The kinds listed are those with cells (a kind asked for in the last choice alone goes).
    size_t listed = 0;
    m_bombKinds = 0;
    for (const size_t kind : m_kindsOnBoard) {
        if (m_kindCounts[kind] == 0) {
            m_listed[kind] = 0;
            continue;
        }
        m_kindsOnBoard[listed++] = kind;
        m_kindStamps[kind] = m_stamp;
        if (kind & 1) ++m_bombKinds;
    }
    m_kindsOnBoard.resize(listed);
    m_obstaclesPresent = 0;
    for (int b = 0; b < OBSTACLE_BITS; ++b)
        if (m_obstacleCounts[b] > 0) m_obstaclesPresent |= 1u << b;
    m_anyUsableSpecial = m_usableCount > 0;
    m_gridExact = m_strangers == 0;
}

bool GameLayerAI::composeAnswer(const MosaroSprite* piece) const {
    const GameLayerUtil& util = *m_layer->getUtil();
    if (piece->getTypeId() < 0) return util.canCompose(piece);
    const size_t key = static_cast<size_t>(piece->getTypeId()) * 2 + (piece->isPropType() ? 1 : 0);
    std::vector<signed char>& answers = m_composeAnswers->answers;
    if (key >= answers.size()) answers.resize(key + 1, UNASKED);
    signed char& answer = answers[key];
    if (answer == UNASKED) answer = util.canCompose(piece) ? 1 : 0;
    return answer == 1;
}

void GameLayerAI::findComposable() const {
    const size_t rowCount = static_cast<size_t>(m_gridRows + 2 * MASK_PAD);
    m_composable.assign(rowCount, 0);
    bool anyProp = false;
    for (size_t r = 0; r < rowCount; ++r) anyProp = anyProp || m_basicProp[r] != 0;
    for (const size_t kind : m_kindsOnBoard) {
        const uint64_t* own = &m_ownRows[kind * rowCount];
        // The answer depends on the type and the prop bit only: the first fish of each part
        // asks for all of them.
        for (const bool prop : {false, true}) {
            if (prop && !anyProp) break;
            bool asked = false;
            for (size_t r = MASK_PAD; r + MASK_PAD < rowCount; ++r) {
                const uint64_t fish = own[r] & m_basic[r] & (prop ? m_basicProp[r] : ~m_basicProp[r]);
                if (!fish) continue;
                if (!asked) {
                    asked = true;
                    const int row = static_cast<int>(r) - MASK_PAD, column = __builtin_ctzll(fish) - MASK_PAD;
                    if (!composeAnswer(m_grid[static_cast<size_t>(gridIndex(row, column))].piece)) break;
                }
                m_composable[r] |= fish;
            }
        }
    }
}

bool GameLayerAI::gridAnswers(int row, int column) const {
    return m_choosing && m_gridExact && m_layer->isInBoard(row, column);
}

GameLayerAI::Choosing::Choosing(const GameLayerAI& ai) : m_ai(ai), m_outer(ai.m_choosing) {
    if (m_outer) return;
    m_ai.m_choosing = true;
    const GameLayer& layer = *m_ai.m_layer;
    const size_t cells = std::max(layer.pieces.size(), static_cast<size_t>(std::max(0, layer.rows)) *
                                                           static_cast<size_t>(std::max(0, layer.columns)));
    // A new number forgets the trials and kinds of earlier choices without touching them.
    if (++m_ai.m_stamp == 0) {
        m_ai.m_stamp = 1;
        m_ai.m_trials.assign(cells, Trials());
        m_ai.m_kindStamps.assign(m_ai.m_kindStamps.size(), 0);
        m_ai.m_lineStamps.assign(m_ai.m_lineStamps.size(), 0);
        m_ai.m_moveStamps.assign(m_ai.m_moveStamps.size(), 0);
    } else if (m_ai.m_trials.size() != cells) {
        m_ai.m_trials.assign(cells, Trials());
    }
    m_ai.readBoard();
}

GameLayerAI::Choosing::~Choosing() {
    if (!m_outer) m_ai.m_choosing = false;
}

void GameLayerAI::getAllMatch3Groups(std::map<std::string, std::vector<Match3Group>>& groups) const {
    const Choosing choosing(*this);
    groups.clear();
    for (const GameLayer::PieceRef& piece : m_layer->pieces) {
        Match3Group move;
        if (piece && findMove(piece.get(), move)) groups[piece->getType()].push_back(move);
    }
}

void GameLayerAI::getBasicTypes(std::vector<TypeMove>& types) const {
    // The type numbers of the basic pieces, each once (equal numbers are equal names).
    std::vector<int>& ids = m_basicIds;
    ids.clear();
    if (++m_seenStamp == 0) {
        m_seenStamp = 1;
        m_seen.assign(m_seen.size(), 0);
    }
    auto see = [this, &ids](int typeId) {
        const size_t id = static_cast<size_t>(typeId);
        if (id >= m_seen.size()) m_seen.resize(id + 1, 0);
        if (m_seen[id] == m_seenStamp) return;
        m_seen[id] = m_seenStamp;
        ids.push_back(typeId);
    };
    if (m_choosing && m_gridExact) {
        // The kinds on the board with a basic piece in some row.
        const size_t rowCount = static_cast<size_t>(m_gridRows + 2 * MASK_PAD);
        for (const size_t kind : m_kindsOnBoard) {
            const uint64_t* own = &m_ownRows[kind * rowCount];
            for (size_t r = MASK_PAD; r < rowCount - MASK_PAD; ++r)
                if (own[r] & m_basic[r]) {
                    see(static_cast<int>(kind / 2));
                    break;
                }
        }
    } else {
        for (const GameLayer::PieceRef& ref : m_layer->pieces) {
            const MosaroSprite* piece = ref.get();
            // Every piece has a type number (typeIdOf); none below 0 is looked up.
            if (piece && piece->isBasicType() && piece->getTypeId() >= 0) see(piece->getTypeId());
        }
    }
    // In name order; the order of the same set of types is remembered from the last time.
    std::sort(ids.begin(), ids.end());
    if (ids != m_nameOrderOf) {
        m_nameOrderOf = ids;
        m_nameOrder = ids;
        std::sort(m_nameOrder.begin(), m_nameOrder.end(),
                  [](int a, int b) { return typeNameOf(a) < typeNameOf(b); });
    }
    types.clear();
    for (const int id : m_nameOrder) {
        TypeMove type;
        type.typeId = id;
        types.push_back(type);
    }
}

bool GameLayerAI::firstMoveOf(TypeMove& type) const {
    if (type.asked) return type.found;
    type.asked = true;
    if (m_choosing && m_gridExact && type.typeId >= 0) {
        // The first piece of the type in board order that lines up by an exchange: the rows'
        // moves with the type's cells, with and without the bomb flag.
        const uint64_t* plain = ownRows(kindOf(type.typeId, 0));
        const uint64_t* bomb = ownRows(kindOf(type.typeId, FLAG_BOMB));
        for (int r = 0; r < m_gridRows; ++r) {
            const uint64_t ofType = (plain ? plain[r] : 0) | (bomb ? bomb[r] : 0);
            const uint64_t cells = ofType ? ofType & movesInRow(r).lines : 0;
            if (!cells) continue;
            const int c = __builtin_ctzll(cells) - MASK_PAD;
            type.found = findMove(m_grid[static_cast<size_t>(gridIndex(r, c))].piece, type.move);
            return type.found;
        }
        return false;
    }
    for (const GameLayer::PieceRef& piece : m_layer->pieces)
        if (piece && piece->getTypeId() == type.typeId && findMove(piece.get(), type.move)) {
            type.found = true;
            break;
        }
    return type.found;
}

int GameLayerAI::getUnfinishedTargets(std::vector<int>& typeIds) const {
    typeIds.clear();
    const MosaroMap* map = m_layer->getMosaroMap();
    if (!map) return 0;
    static const auto TARGET_IDS = [] {
        std::array<int, TARGET_TYPE_COUNT> ids{};
        for (int i = 0; i < TARGET_TYPE_COUNT; ++i) ids[i] = typeIdOf(TARGET_TYPES[i]);
        return ids;
    }();
    // The names' numbers and ranks are kept from the last call while the names stay.
    bool same = m_targetsOfMap.size() == map->targets.size();
    if (same) {
        auto known = m_targetsOfMap.begin();
        for (const auto& target : map->targets)
            if ((known++)->name != target.first) {
                same = false;
                break;
            }
    }
    if (!same) {
        m_targetsOfMap.clear();
        for (const auto& target : map->targets) {
            TargetOfMap known;
            known.name = target.first;
            known.typeId = typeIdOf(target.first);
            const auto rank = std::find(TARGET_IDS.begin(), TARGET_IDS.end(), known.typeId);
            known.rank = rank == TARGET_IDS.end() ? -1 : static_cast<int>(rank - TARGET_IDS.begin());
            m_targetsOfMap.push_back(known);
        }
    }
    // The level's few targets, each marked at its type's rank among TARGET_TYPES (a name
    // that is none of them is no target here).
    bool shortAt[TARGET_TYPE_COUNT] = {};
    int missing = 0;
    auto known = m_targetsOfMap.begin();
    for (const auto& target : map->targets) {
        const TargetOfMap& of = *known++;
        if (of.rank < 0) continue;
        const int have = m_layer->collected.get(of.typeId);
        if (have < target.second) {
            shortAt[of.rank] = true;
            missing += target.second - have;
        }
    }
    for (int i = 0; i < TARGET_TYPE_COUNT; ++i)
        if (shortAt[i]) typeIds.push_back(TARGET_IDS[i]);
    return missing;
}

bool GameLayerAI::canRemovedByProp(MosaroSprite* piece, MosaroSprite*& special) const {
    special = nullptr;
    if (!piece || !piece->isPropRemoveEnable()) return false;
    const Choosing choosing(*this);
    const GameLayer& layer = *m_layer;
    const int row = piece->getRow(), column = piece->getColumn();
    if (gridAnswers(row, column)) return specialOnGrid(row, column, special);
    for (int c = 0; c < layer.columns; ++c) {
        MosaroSprite* p = cellPiece(layer, row, c);
        if (isUsableSpecial(p) && p->isRowProp()) {
            special = p;
            return true;
        }
    }
    for (int r = 0; r < layer.rows; ++r) {
        MosaroSprite* p = cellPiece(layer, r, column);
        if (isUsableSpecial(p) && p->isColProp()) {
            special = p;
            return true;
        }
    }
    for (int r = row - 1; r <= row + 1; ++r)
        for (int c = column - 1; c <= column + 1; ++c) {
            MosaroSprite* p = cellPiece(layer, r, c);
            if (isUsableSpecial(p) && p->getType() == TYPE_COMPOSE1) {
                special = p;
                return true;
            }
        }
    return false;
}

bool GameLayerAI::specialOnGrid(int row, int column, MosaroSprite*& special) const {
    // The usable specials as the board's read found them, in the order canRemovedByProp
    // looks: its row, its column, the square around it (the padding rows and the columns
    // off the board hold none).
    const uint64_t* usable = m_usableSpecials.data() + MASK_PAD;
    auto pieceAt = [this](int r, int bitIndex) {
        return m_grid[static_cast<size_t>(gridIndex(r, bitIndex - MASK_PAD))].piece;
    };
    // (A row or column special is turned that way: the turn is asked first, it costs less.)
    for (uint64_t cells = usable[row]; cells; cells &= cells - 1) {
        MosaroSprite* p = pieceAt(row, __builtin_ctzll(cells));
        if (p->getRowColPropType() == ROWCOL_ROW && p->isRowProp()) {
            special = p;
            return true;
        }
    }
    const int b = column + MASK_PAD;
    for (int r = 0; r < m_gridRows; ++r) {
        if (!(usable[r] >> b & 1)) continue;
        MosaroSprite* p = pieceAt(r, b);
        if (p->getRowColPropType() == ROWCOL_COLUMN && p->isColProp()) {
            special = p;
            return true;
        }
    }
    // (Equal type numbers are equal type names.)
    static const int BOMB_SPECIAL = typeIdOf(TYPE_COMPOSE1);
    for (int r = row - 1; r <= row + 1; ++r)
        for (uint64_t cells = usable[r] & (uint64_t(7) << (b - 1)); cells; cells &= cells - 1) {
            MosaroSprite* p = pieceAt(r, __builtin_ctzll(cells));
            if (p->getTypeId() == BOMB_SPECIAL) {
                special = p;
                return true;
            }
        }
    return false;
}

bool GameLayerAI::canRemovedByMatch3(MosaroSprite* piece, MosaroSprite*& first, MosaroSprite*& second) const {
    first = second = nullptr;
    if (!piece) return false;
    const Choosing choosing(*this);
    const GameLayer& layer = *m_layer;
    const int row = piece->getRow(), column = piece->getColumn();
    if (gridAnswers(row, column)) return clearingSwapOnGrid(piece, row, column, first, second);
    const bool neighbourCounts = GameLayerUtil::isNeighborRemoveable(*piece);

    // The diamond of cells within SWAP_REACH steps, row by row, left to right.
    for (int k = 0; k <= 2 * SWAP_REACH; ++k) {
        const int r = row - SWAP_REACH + k;
        const int w = k <= SWAP_REACH ? k : 2 * SWAP_REACH - k;
        for (int c = column - w; c <= column + w; ++c) {
            MosaroSprite* p = cellPiece(layer, r, c);
            // Only a basic piece that can move gets a line by moving.
            if (!p || !p->canMove() || !p->isBasicType()) continue;
            const int pr = p->getRow(), pc = p->getColumn();
            // Most pieces line up by no exchange at all: their trials say so at once. When
            // only the moved piece's own cell counts, that cell is asked first.
            const Trials* trials = neighbourCounts ? &trialsOf(p, pr, pc) : nullptr;
            if (trials && !(trials->any & (LINE_ACROSS | LINE_DOWN))) continue;
            for (int s = 0; s < 4; ++s) {
                MosaroSprite* n = cellPiece(layer, pr + STEPS[s][0], pc + STEPS[s][1]);
                if (!n) continue;
                bool clears = false;
                if (trials) {
                    const unsigned bits = trials->steps[s];
                    if (!(bits & EXCHANGED) || !(bits & (LINE_ACROSS | LINE_DOWN))) continue;
                    const Exchange board(layer, p, pr, pc, n);
                    clears = lineReaches(board, piece, bits & LINE_ACROSS, bits & LINE_DOWN, m_chain);
                } else {
                    const Exchange board(layer, p, pr, pc, n);
                    clears = board.done() && board.movedStandsOn(piece) &&
                             (trialsOf(p, pr, pc).steps[s] & (LINE_ACROSS | LINE_DOWN));
                }
                if (clears) {
                    first = p;
                    second = n;
                    return true;
                }
            }
        }
    }
    return false;
}

bool GameLayerAI::clearingSwapOnGrid(MosaroSprite* target, int row, int column, MosaroSprite*& first,
                                     MosaroSprite*& second) const {
    // Every piece on the board stands in its cell, so a line's pieces stand on the cells it
    // runs over, and the target where its fields say unless it is one of the exchanged two.
    const bool neighbourCounts = GameLayerUtil::isNeighborRemoveable(*target);
    const int targetAt = gridIndex(row, column);
    const int offsets[4] = {-1, 1, -m_gridWidth, m_gridWidth};
    if (!neighbourCounts) {
        // Only the moved piece's own cell counts: it must come to stand where the target does.
        // On an exact grid a piece stands in no cell but its own, so that is the target itself
        // moved from its cell, or, were another piece in the target's cell, a neighbour moved
        // into it; in the diamond's order.
        auto tryExchange = [&](int r, int c, int s) {
            if (r < 0 || r >= m_gridRows) return false;
            const int at = gridIndex(r, c);
            const Cell& moved = m_grid[static_cast<size_t>(at)];
            if (!moved.piece || !maskCanMove(moved.attributes) || !maskIsBasicType(moved.attributes)) return false;
            const Cell& partner = m_grid[static_cast<size_t>(at + offsets[s])];
            if (!partner.piece || !maskCanMove(partner.attributes) ||
                !(trialsOf(moved.piece, r, c).steps[s] & (LINE_ACROSS | LINE_DOWN)))
                return false;
            first = moved.piece;
            second = partner.piece;
            return true;
        };
        if (m_grid[static_cast<size_t>(targetAt)].piece == target) {
            for (int s = 0; s < 4; ++s)
                if (tryExchange(row, column, s)) return true;
            return false;
        }
        // Into the target's cell from above, the left, the right, below (STEPS: down, right,
        // left, up).
        return tryExchange(row - 1, column, 3) || tryExchange(row, column - 1, 1) || tryExchange(row, column + 1, 0) ||
               tryExchange(row + 1, column, 2);
    }
    // The diamond of cells within SWAP_REACH steps, row by row, left to right.
    for (int k = 0; k <= 2 * SWAP_REACH; ++k) {
        const int r = row - SWAP_REACH + k;
        if (r < 0 || r >= m_gridRows) continue;
        const int w = k <= SWAP_REACH ? k : 2 * SWAP_REACH - k;
        // Only pieces that line up by some exchange; a line must reach the target.
        const RowMoves& m = movesInRow(r);
        const int lo = std::max(0, column - w) + MASK_PAD, hi = std::min(m_gridColumns - 1, column + w) + MASK_PAD;
        if (lo > hi) continue;
        uint64_t candidates = m.lines & ((bit(hi - lo + 1) - 1) << lo);
        for (; candidates; candidates &= candidates - 1) {
            const int b = __builtin_ctzll(candidates), c = b - MASK_PAD;
            const int at = gridIndex(r, c);
            const Cell& moved = m_grid[static_cast<size_t>(at)];
            const uint64_t* L = nullptr;
            for (int s = 0; s < 4; ++s) {
                const bool across = m.across[s] >> b & 1, down = m.down[s] >> b & 1;
                if (!across && !down) continue;
                const Cell& partner = m_grid[static_cast<size_t>(at + offsets[s])];
                const int toRow = r + STEPS[s][0], toColumn = c + STEPS[s][1];
                // Where the target stands once the two are exchanged.
                int targetRow = row, targetColumn = column;
                if (target == moved.piece) {
                    targetRow = toRow;
                    targetColumn = toColumn;
                } else if (target == partner.piece) {
                    targetRow = r;
                    targetColumn = c;
                }
                // The moved piece's line across and down from its new cell, its old cell
                // holding the partner.
                if (!L) L = lineMasksOf(kindOf(moved.typeId, moved.attributes));
                const int acrossAt = toColumn + MASK_PAD;
                bool clears = false;
                if (across) {
                    const uint64_t t = s < 2 ? exchanged(L[r], b, acrossAt) : L[toRow] | bit(acrossAt);
                    clears = segmentReaches(toRow, toColumn - onesBelow(t, acrossAt), toColumn + onesAbove(t, acrossAt),
                                            targetRow, targetColumn);
                }
                if (!clears && down) {
                    // Along the column the partner's bit stands in the old cell's row (a
                    // row no walk reaches when the exchange was along the row).
                    const int swapped = s < 2 ? -1 - MASK_PAD : r;
                    const uint64_t partnerBit = L[toRow] >> acrossAt & 1;
                    const int up = onesAlong(L, toRow, -1, acrossAt, swapped, partnerBit);
                    const int below = onesAlong(L, toRow, 1, acrossAt, swapped, partnerBit);
                    clears = segmentReaches(toColumn, toRow - up, toRow + below, targetColumn, targetRow);
                }
                if (clears) {
                    first = moved.piece;
                    second = partner.piece;
                    return true;
                }
            }
        }
    }
    return false;
}

bool GameLayerAI::isMatch3ChainsNeighbor(const MosaroSprite* piece, const std::vector<MosaroSprite*>& chain) const {
    if (!piece || chain.empty()) return false;
    const Exchange asItStands(*m_layer);
    return chainReaches(asItStands, piece, GameLayerUtil::isNeighborRemoveable(*piece), chain);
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
