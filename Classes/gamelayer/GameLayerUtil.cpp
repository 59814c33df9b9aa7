/*
 * Answers the game layer's questions about its board and applies a few rules to it: chains and
 * possible moves, the armed special, targets and score, falling paths, random picks and guide
 * positions. Pieces are read from the layer's matrix, row by row, and chains start from a piece's
 * own row and column, so both have to agree. Most methods just read, but swapInMatrix exchanges
 * cells, the compose rule writes the armed type into the layer, and planning a fall adds claims to
 * the layer. The reachability table of the falling code is kept between calls until beginDropPass
 * discards it.
 */
#include "gamelayer/GameLayerUtil.h"

#include "BoardNode.h"
#include "MagicTerrainSprite.h"
#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "database/DBHandler.h"
#include "gamelayer/GameLayer.h"
#include "platform/PlatFormUtil.h"
#include "scene/ItemLayer.h"
#include "scene/ItemTable.h"
#include "scene/TargetLayer.h"

#include "base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int LINE = 3; // pieces of one kind that make a line
// A shuffle looks for a run one cell longer than the line it needs.
constexpr int SHUFFLE_SEED_LINE = 4;

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}
} // namespace

GameLayerUtil::GameLayerUtil(GameLayer* layer) : m_layer(layer) {
}

// ---- unlock schedule ----

int GameLayerUtil::getComposeCount() {
    // The limits are the last levels before a further special arrives at 8, 26, 38 and 55.
    // getPropFilePath lists the same four levels, so the two belong together.
    if (g_nLevel <= 7)
        return 1;
    if (g_nLevel <= 25)
        return 2;
    if (g_nLevel <= 37)
        return 3;
    if (g_nLevel <= 54)
        return 4;
    return 5;
}

bool GameLayerUtil::isPropUnlocked(const std::string& propType) {
    if (propType.empty())
        return false;
    for (int i = 0; i < ELEMENT_COLOUR_COUNT; ++i)
        if (propType == COMPOSE_TYPES[i])
            return getComposeCount() >= i;
    ENG_ASSERT(false, "GameLayerUtil::isPropUnlocked -- error!");
    return true;
}

// On level 1 the highest level reached decides instead of the current one. Counting stops at the
// first locked item, so the unlock levels have to rise with the item number.
int GameLayerUtil::getGlobalItemUnlockedCount() {
    const int level = g_nLevel == 1 ? DBHandler::m_instance.getMaxPlayLevel() : g_nLevel;
    int unlocked = 0;
    while (unlocked < itemtable::ITEM_COUNT && level >= itemtable::itemUnlockLevel(unlocked))
        ++unlocked;
    return unlocked;
}

// A picture exists for the levels that bring a new special; any other level gives an empty string.
std::string GameLayerUtil::getPropFilePath(int level) {
    switch (level) {
    case 8:
        return "newUI/daoju_yaoshui.png";
    case 26:
        return "newUI/daoju_yucha.png";
    case 38:
        return "newUI/daoju_yugou.png";
    case 55:
        return "newUI/daoju_mofamao.png";
    default:
        return "";
    }
}

// ---- chains and swaps ----

MosaroSprite* GameLayerUtil::pieceAt(int row, int column) const {
    return m_layer->pieceAt(row, column);
}

namespace {
// Appends the pieces of the start piece's kind met walking from (row, column) by (dr, dc).
void walkChain(const GameLayer* layer, MosaroSprite* start, int row, int column, int dr, int dc,
               GameLayerUtil::Chain& out) {
    // Pieces that are not basic form no chains, so the chain of an obstacle is the obstacle alone.
    if (!start->isBasicType())
        return;
    for (;;) {
        // The step comes before the reading, so the start piece is not appended a second time.
        row += dr;
        column += dc;
        if (!layer->isInBoard(row, column))
            return;
        MosaroSprite* next = layer->pieces[layer->cellIndex(row, column)].get();
        if (!next || !start->isSameKind(next))
            return;
        out.push_back(next);
    }
}
} // namespace

// The start piece comes first, then those to the right, then those to the left, so the chain is
// not sorted: columns 2 to 4 asked from column 3 give 3, 4, 2. A lone piece gives 1, null gives 0.
int GameLayerUtil::getHorizontalChain(MosaroSprite* piece, Chain& out) const {
    out.clear();
    if (!piece)
        return 0;
    out.push_back(piece);
    walkChain(m_layer, piece, piece->getRow(), piece->getColumn(), 0, 1, out);
    walkChain(m_layer, piece, piece->getRow(), piece->getColumn(), 0, -1, out);
    return static_cast<int>(out.size());
}

// As for the row, with the pieces below ahead of those above.
int GameLayerUtil::getVerticalChain(MosaroSprite* piece, Chain& out) const {
    out.clear();
    if (!piece)
        return 0;
    out.push_back(piece);
    walkChain(m_layer, piece, piece->getRow(), piece->getColumn(), 1, 0, out);
    walkChain(m_layer, piece, piece->getRow(), piece->getColumn(), -1, 0, out);
    return static_cast<int>(out.size());
}

namespace {
// The length of the run walkChain would collect from start in the direction, without collecting it.
int chainLength(const GameLayer* layer, const MosaroSprite* start, int dr, int dc) {
    // The start piece is not counted in the length; callers add 1 for it.
    if (!start->isBasicType())
        return 0;
    int row = start->getRow(), column = start->getColumn(), length = 0;
    for (;;) {
        row += dr;
        column += dc;
        if (!layer->isInBoard(row, column))
            return length;
        const MosaroSprite* next = layer->pieces[layer->cellIndex(row, column)].get();
        if (!next || !start->isSameKind(next))
            return length;
        ++length;
    }
}
} // namespace

namespace {
// chainLength for start standing at (row, column) after an exchange that put other in the
// cell numbered `swapped`: the board read as it would be, without the exchange.
int chainLengthExchanged(const GameLayer* layer, const MosaroSprite* start, int row, int column, int dr, int dc,
                         int swapped, const MosaroSprite* other) {
    if (!start->isBasicType())
        return 0;
    int length = 0;
    for (;;) {
        row += dr;
        column += dc;
        if (!layer->isInBoard(row, column))
            return length;
        const int i = layer->cellIndex(row, column);
        // The cell the piece has left must read as holding the other one. Moved from (2, 3) to (2,
        // 4) and looking left, the piece would otherwise meet itself and count one too many. Its
        // new cell is never read, as the walk starts beyond it.
        const MosaroSprite* next = i == swapped ? other : layer->pieces[static_cast<size_t>(i)].get();
        if (!next || !start->isSameKind(next))
            return length;
        ++length;
    }
}
// chainMatches for piece standing at (row, column) after that exchange.
bool chainMatchesExchanged(const GameLayer* layer, const MosaroSprite* piece, int row, int column, int swapped,
                           const MosaroSprite* other) {
    auto length = [&](int dr, int dc) { return chainLengthExchanged(layer, piece, row, column, dr, dc, swapped, other); };
    // Row and column count separately: two alike on the right give 1 + 2 + 0 = 3, a line, while
    // one on the right and one below give 2 each and no line.
    return 1 + length(0, 1) + length(0, -1) >= LINE || 1 + length(1, 0) + length(-1, 0) >= LINE;
}

// The number of the cell a piece stands in when it is the cell of its own row and column,
// else -1: two such pieces that can move are exchanged by swapInMatrix between their cells
// alone, and the exchange can be read in place.
int ownCellOf(const GameLayer* layer, const MosaroSprite* piece) {
    const int row = piece->getRow(), column = piece->getColumn();
    if (!layer->isInBoard(row, column))
        return -1;
    const int i = layer->cellIndex(row, column);
    return layer->pieces[static_cast<size_t>(i)].get() == piece ? i : -1;
}
} // namespace

// The same test as chainMatchesExchanged, on the board as it stands. A piece that is not basic has
// length 0 in each direction and never matches.
bool GameLayerUtil::chainMatches(MosaroSprite* piece) const {
    if (!piece)
        return false;
    return 1 + chainLength(m_layer, piece, 0, 1) + chainLength(m_layer, piece, 0, -1) >= LINE ||
           1 + chainLength(m_layer, piece, 1, 0) + chainLength(m_layer, piece, -1, 0) >= LINE;
}

bool GameLayerUtil::checkSelfMatch(MosaroSprite* piece) const {
    return piece && chainMatches(piece);
}

// Exchanges the cells and the rows and columns held by the pieces. When both stand in their own
// cells, a second call with the same pair restores the board, which the trial swaps build on.
// False means that nothing was changed.
bool GameLayerUtil::swapInMatrix(MosaroSprite* a, MosaroSprite* b) const {
    if (!a || !b || !a->canMove() || !b->canMove())
        return false;
    const int ra = a->getRow(), ca = a->getColumn();
    const int rb = b->getRow(), cb = b->getColumn();
    if (!m_layer->isInBoard(ra, ca) || !m_layer->isInBoard(rb, cb))
        return false;
    auto& cellA = m_layer->pieces[m_layer->cellIndex(ra, ca)];
    auto& cellB = m_layer->pieces[m_layer->cellIndex(rb, cb)];
    if (cellA.get() == a && cellB.get() == b) {
        // The references move between the two cells; none is taken or dropped.
        std::swap(cellA, cellB);
    } else {
        // Overwriting cellA could drop the last reference to a before cellB takes it; this one
        // keeps it alive until the end of the block.
        GameLayer::PieceRef hold(a);
        cellA = b;
        cellB = a;
    }
    // The pieces must follow the matrix, because later chains start from these values.
    a->setRow(rb);
    a->setColumn(cb);
    b->setRow(ra);
    b->setColumn(ca);
    return true;
}

bool GameLayerUtil::checkSwapMatch(MosaroSprite* a, MosaroSprite* b) const {
    if (a && b && a->canMove() && b->canMove()) {
        const int cellA = ownCellOf(m_layer, a), cellB = ownCellOf(m_layer, b);
        // Each piece is read in the other's place while its old cell shows the partner; a line of
        // either one is enough.
        if (cellA >= 0 && cellB >= 0)
            return chainMatchesExchanged(m_layer, a, b->getRow(), b->getColumn(), cellA, b) ||
                   chainMatchesExchanged(m_layer, b, a->getRow(), a->getColumn(), cellB, a);
    }
    // Some piece stands outside its recorded cell or cannot move, so the exchange is really tried
    // and then taken back. If it is refused, there is nothing to undo.
    if (!swapInMatrix(a, b))
        return false;
    const bool match = checkSelfMatch(a) || checkSelfMatch(b);
    swapInMatrix(a, b);
    return match;
}

// Tests the lines of the moved piece, not those of the neighbour, which gets its turn when it is
// asked itself. The search goes on after a hit, so the last direction wins: with lines to the left
// and downwards, outB is the lower neighbour. Without a line both results are null.
bool GameLayerUtil::match3Enable(MosaroSprite* piece, MosaroSprite*& outA, MosaroSprite*& outB) const {
    outA = nullptr;
    outB = nullptr;
    if (!piece || !piece->canMove())
        return false;
    const int row = piece->getRow(), column = piece->getColumn();
    // A piece in its own cell and a neighbour in its own are exchanged in the reading alone:
    // the board after the exchange and back is the board before it.
    const int home = ownCellOf(m_layer, piece);
    static const int steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}}; // left, right, up, down
    bool found = false;
    for (const auto& step : steps) {
        const int r = row + step[0], c = column + step[1];
        MosaroSprite* neighbour = pieceAt(r, c);
        if (!neighbour || !neighbour->canMove())
            continue;
        bool line;
        if (home >= 0 && neighbour->getRow() == r && neighbour->getColumn() == c) {
            line = chainMatchesExchanged(m_layer, piece, r, c, home, neighbour);
        } else {
            // The two swaps form a pair: leaving between them would leave the board changed by a
            // mere question.
            swapInMatrix(piece, neighbour);
            line = chainMatches(piece);
            swapInMatrix(piece, neighbour);
        }
        if (line) {
            outA = piece;
            outB = neighbour;
            found = true;
        }
    }
    return found;
}

namespace {
// The colour k of "element<k>" or "bombelement<k>" (0 for other types): the colour whose
// special a piece of the type turns into.
int specialColourOf(const std::string& type) {
    const size_t n = std::strlen(TYPE_PREFIX_COMPOSE);
    // The prefix followed by exactly one character marks a type that is itself a special and so
    // has no colour to turn into one.
    if (type.size() == n + 1 && type.compare(0, n, TYPE_PREFIX_COMPOSE) == 0)
        return 0;
    return colourOfType(type);
}

// piece->getPropType() == prop, without making the piece's prop type.
bool propTypeIs(const MosaroSprite* piece, const std::string& prop) {
    // A coloured piece answers with the special of its colour once that is unlocked. On level 10
    // two are open, so colour 2 compares with COMPOSE_TYPES[1], while colour 3 falls through to
    // the tests below. A piece without any prop type equals the empty string alone.
    const int k = typeFactOf<int, specialColourOf>(piece->getTypeId());
    if (k > 0 && k <= GameLayerUtil::getComposeCount())
        return prop == COMPOSE_TYPES[k - 1];
    if (maskIsPropType(piece->getAttributes()))
        return prop == piece->getType();
    return prop.empty();
}
} // namespace

// Searches twice: first the pieces that fit the armed special, so that a move using it is
// preferred, then the remaining ones. Within a pass the first piece in cell order that can make a
// line is returned as outA, with its neighbour as outB.
bool GameLayerUtil::isMatch3Enable(MosaroSprite*& outA, MosaroSprite*& outB) const {
    outA = nullptr;
    outB = nullptr;
    const std::string& composeType = m_layer->composeType;
    const size_t cells = m_layer->pieces.size();
    // Marks the pieces the first pass has already tried in vain, so the second does not test their
    // four directions again.
    std::vector<char> remembered(cells, 0);
    if (!composeType.empty()) {
        for (size_t i = 0; i < cells; ++i) {
            MosaroSprite* piece = m_layer->pieces[i].get();
            if (!piece || !piece->canMove() || !propTypeIs(piece, composeType))
                continue;
            remembered[i] = 1;
            if (match3Enable(piece, outA, outB))
                return true;
        }
    }
    for (size_t i = 0; i < cells; ++i) {
        MosaroSprite* piece = m_layer->pieces[i].get();
        if (!piece || !piece->canMove() || remembered[i])
            continue;
        if (match3Enable(piece, outA, outB))
            return true;
    }
    outA = nullptr;
    outB = nullptr;
    return false;
}

// ---- the compose colour rule ----

bool GameLayerUtil::canCompose(const MosaroSprite* piece) const {
    if (!piece)
        return false;
    const std::string prop = piece->getPropType();
    // The empty prop type is refused first; otherwise a piece without a special would equal an
    // empty armed type. The universal type accepts any piece that has a special.
    return !prop.empty() && (prop == m_layer->composeType || m_layer->composeType == TYPE_COMPOSE_UNIVERSAL);
}

// Compose and element types share their index, so the position found in one table is read from the
// other. A type that is no special gives an empty string.
std::string GameLayerUtil::getBaseTypeFromComposeType(const std::string& type) {
    for (int i = 0; i < ELEMENT_COLOUR_COUNT; ++i)
        if (type == COMPOSE_TYPES[i])
            return ELEMENT_TYPES[i];
    return std::string();
}

// The special always crosses the match that made it: a horizontal line gives a column clearer, a
// vertical one a row clearer. The armed type is changed here too, so the caller must not set it
// again afterwards.
void GameLayerUtil::giveReward(MosaroSprite* piece, bool horizontal) const {
    piece->setRewardFlag(true);
    m_layer->composeType = piece->getPropType();
    m_layer->composeBaseType = piece->getType();
    if (piece->isRowColProp())
        piece->setRowColPropType(horizontal ? ROWCOL_COLUMN : ROWCOL_ROW);
}

bool GameLayerUtil::checkMagicTerrainMatch3(const Chain& chain) const {
    if (chain.size() < static_cast<size_t>(LINE))
        return false;
    // Two neighbours of one chain share a row just when the chain is horizontal. The size test
    // above makes sure that both exist.
    const bool horizontal = chain[0]->getRow() == chain[1]->getRow();
    bool marked = false;
    for (MosaroSprite* piece : chain) {
        // A piece can be in a horizontal and a vertical chain, or already have been rewarded by
        // the compose rule. The first reward stands, and with it the direction.
        if (piece->getRewardFlag())
            continue;
        const int row = piece->getRow(), column = piece->getColumn();
        if (!m_layer->isInBoard(row, column) || !m_layer->terrains[m_layer->cellIndex(row, column)])
            continue;
        giveReward(piece, horizontal);
        marked = true;
    }
    return marked;
}

// Collects the four chains from the board as it stands at the call, so the swap has to be carried
// out in the matrix before.
void GameLayerUtil::applyComposeRule(MosaroSprite* a, MosaroSprite* b) const {
    Chain ah, av, bh, bv;
    getHorizontalChain(a, ah);
    getVerticalChain(a, av);
    getHorizontalChain(b, bh);
    getVerticalChain(b, bv);
    applyComposeRule(a, b, ah, av, bh, bv);
}

void GameLayerUtil::applyComposeRule(MosaroSprite* a, MosaroSprite* b, const Chain& ah, const Chain& av,
                                     const Chain& bh, const Chain& bv) const {
    const bool aMatches = ah.size() >= LINE || av.size() >= LINE;
    const bool bMatches = bh.size() >= LINE || bv.size() >= LINE;
    // A horizontal match makes a column clearer, a vertical one a row clearer.
    const bool horizontal = av.size() < static_cast<size_t>(LINE) && bv.size() < static_cast<size_t>(LINE);

    bool special = false;
    // The first piece has priority; when both match and could compose, just one special results
    // from this step.
    if (aMatches && canCompose(a)) {
        giveReward(a, horizontal);
        special = true;
    } else if (bMatches && canCompose(b)) {
        giveReward(b, horizontal);
        special = true;
    }
    bool terrain = checkMagicTerrainMatch3(ah);
    // The call stands before the || on purpose: with the operands exchanged, an earlier success
    // would skip the remaining chains and their pieces would get no reward.
    terrain = checkMagicTerrainMatch3(bh) || terrain;
    terrain = checkMagicTerrainMatch3(av) || terrain;
    terrain = checkMagicTerrainMatch3(bv) || terrain;
    // giveReward has already set the armed type, and going on would replace it with that of the
    // plain match.
    if (special || terrain)
        return;

    // The matched colour becomes the armed colour.
    MosaroSprite* from = nullptr;
    // A matched piece whose special is unlocked is preferred, a before b. If neither has one, the
    // matched piece still decides, with a first.
    if (aMatches && isPropUnlocked(a->getPropType()))
        from = a;
    else if (bMatches && isPropUnlocked(b->getPropType()))
        from = b;
    else
        from = aMatches ? a : b;
    m_layer->composeType = from->getPropType();
    m_layer->composeBaseType = from->getType();
}

// ---- obstacles next to removals ----

bool GameLayerUtil::isNeighborRemoveable(const std::string& type) {
    return type == TYPE_ICE || type == TYPE_SHELL || type == TYPE_MINIFISHTANK || type == TYPE_EATPROPMONSTER;
}

// Names the two exceptions, so any other type gives true, also one that isNeighborRemoveable
// refuses.
bool GameLayerUtil::isNeedPlayerMatch(const std::string& type) {
    return type != TYPE_ICE && type != TYPE_MINIFISHTANK;
}

// By type number, each answer worked out once: these are asked for every neighbour of
// every removed piece and by the automatic player's look at the board.
bool GameLayerUtil::isNeighborRemoveable(const MosaroSprite& piece) {
    return isNeighborRemoveableType(piece.getTypeId());
}

bool GameLayerUtil::isNeedPlayerMatch(const MosaroSprite& piece) {
    return typeFactOf<bool, isNeedPlayerMatch>(piece.getTypeId());
}

// ---- targets, score and stars ----

bool GameLayerUtil::isTargetSprite(const MosaroSprite* piece) const {
    // Bombs never count towards a target, even when their type is listed.
    if (!piece || piece->isBomb())
        return false;
    const MosaroMap* map = m_layer->getMosaroMap();
    if (!map)
        return false;
    if (map->targets.has(piece->getTypeId()))
        return true;
    // The general target is asked after the piece's own type and covers basic pieces of whatever
    // colour.
    static const int ANY_BASIC = typeIdOf(TYPE_ELEMENT0);
    return piece->isBasicType() && map->targets.has(ANY_BASIC);
}

// Also true for a piece that is no target, in the sense that nobody needs it any more; the
// medicine bottle sorts its fish by this.
bool GameLayerUtil::isCollectFull(const MosaroSprite* piece) const {
    if (!isTargetSprite(piece))
        return true;
    // The piece's own type's target, else the one of any basic piece.
    const TypeCounts& targets = m_layer->getMosaroMap()->targets;
    int targetId = piece->getTypeId();
    const int* count = targets.countOf(targetId);
    // isTargetSprite has found either the piece's own target or the general one, so if the first
    // is missing the second is there and count can be read below.
    if (!count) {
        static const int ANY_BASIC = typeIdOf(TYPE_ELEMENT0);
        targetId = ANY_BASIC;
        count = targets.countOf(targetId);
    }
    // A target of -1 has no upper limit and is never full.
    if (*count == -1)
        return false;
    // Nothing collected yet means no entry, which counts as not full. With a target of 20, 19
    // collected gives false and 20 gives true.
    return m_layer->collected.has(targetId) && m_layer->collected.get(targetId) >= *count;
}

// One open target is enough for false, and a target of -1 always stays open. A map without targets
// gives true, no map at all gives false.
bool GameLayerUtil::isTargetFinished() const {
    const MosaroMap* map = m_layer->getMosaroMap();
    if (!map)
        return false;
    for (const auto& target : map->targets.numbered()) {
        const int count = *target.second;
        if (count == -1 || !m_layer->collected.has(target.first) || m_layer->collected.get(target.first) < count)
            return false;
    }
    return true;
}

namespace {
int baseScoreOfType(const std::string& type) {
    // Has to come before the element test: the bomb types contain that word as well and would
    // otherwise score 10 instead of 20.
    if (contains(type, TYPE_PREFIX_BOMBELEMENT))
        return 20;
    if (contains(type, TYPE_PREFIX_ELEMENT))
        return 10;
    if (type == TYPE_BUBBLE)
        return 33;
    if (type == TYPE_ICE)
        return 30;
    if (type == TYPE_ICE2 || type == TYPE_ICE2MAGICTERRAIN)
        return 33;
    if (type == TYPE_SHELL || type == TYPE_ZERG)
        return 66;
    if (type == TYPE_MINIFISHTANK || type == TYPE_EATPROPMONSTER || type == TYPE_JELLY)
        return 10;
    return 0;
}
} // namespace

int GameLayerUtil::getBaseScore(const std::string& type) {
    return baseScoreOfType(type);
}

int GameLayerUtil::getBaseScore(int typeId) {
    return typeFactOf<int, baseScoreOfType>(typeId);
}

int GameLayerUtil::getScore(const std::string& type) const {
    return getScore(typeIdOf(type));
}

int GameLayerUtil::getScore(int typeId) const {
    const int points = getBaseScore(typeId);
    if (points == 0)
        return 0;
    TargetLayer* hud = m_layer->targetLayer.get();
    // A type shown as a target counts three times: a shell gives 66, as a target 198. Without a
    // target display the plain points hold.
    return hud && hud->isTargetType(typeId) ? points * 3 : points;
}

// Reaching a limit is enough for its star. With the limits 1000, 2000 and 3000 a score of 999
// gives 0, 1000 gives 1, 2999 gives 2 and 3000 gives 3. The limits must rise, and fewer than three
// of them give no stars.
int GameLayerUtil::getStarsByScore(int score) const {
    const MosaroMap* map = m_layer->getMosaroMap();
    if (!map || map->starScores.size() < 3)
        return 0;
    if (score < map->starScores[0])
        return 0;
    if (score < map->starScores[1])
        return 1;
    if (score >= map->starScores[2])
        return 3;
    return 2;
}

bool GameLayerUtil::isBossLevel(int level) {
    return level == 30 || level == 50 || level == 70 || level == 90;
}

// The number of ice pieces per basic piece: 12 ice and 48 basic give 0.25. Without basic pieces a
// fixed 100 stands in for the division by zero.
float GameLayerUtil::getBossLevelIceCoef() const {
    int ice = 0, basic = 0;
    for (const GameLayer::PieceRef& piece : m_layer->pieces) {
        if (!piece)
            continue;
        if (piece->getType() == TYPE_ICE)
            ++ice;
        if (piece->isBasicType())
            ++basic;
    }
    return basic == 0 ? 100.0f : static_cast<float>(ice) / static_cast<float>(basic);
}

// ---- gravity ----

namespace {

// The cells as the gravity questions read them, by cell index: the layer's pieces and the
// map's blank cells, read through local pointers (every step of every fall asks them).
struct FallCells {
    explicit FallCells(const GameLayer& layer)
        : pieces(layer.pieces.data()), map(layer.mosaroMap.get()), rows(layer.rows), columns(layer.columns) {}

    // Does not check the range; a column outside the board would land in the neighbouring row, so
    // callers test it first.
    int index(int row, int column) const { return row * columns + column; }
    bool blank(int i) const { return map->isBlankCell(static_cast<size_t>(i)); }
    // Blank, or holding a piece that cannot drop (a fixed obstacle).
    bool closed(int i) const {
        // Not the opposite of open: a cell with a piece that can drop is neither, since it is
        // taken now but may become free.
        if (blank(i)) return true;
        const MosaroSprite* piece = pieces[i].get();
        return piece && !piece->canDrop();
    }
    // Empty and not blank: a falling piece may enter it.
    bool open(int i) const { return !pieces[i] && !blank(i); }
    // A piece at (row, column - 1 or + 1) could slide into (row + 1, column): that cell is on
    // the board and open, and nothing can fall straight into it (the reachability and the
    // claims of the pass decide the rest).
    bool slideOpen(int row, int column) const {
        // The column tests must come first, as they protect the index. The row is not tested, so
        // row + 1 has to be on the board.
        return column >= 0 && column < columns && open(index(row + 1, column)) && shutFromAbove(row, column);
    }
    // isNoDrop of the cell below (row, column), on the board: walking up from (row, column),
    // the first cell that is not empty is blank or fixed.
    bool shutFromAbove(int row, int column) const {
        // Moves up one row per step: with 9 columns, index 20 leads to 11, then 2, then -7, which
        // ends the walk. Arriving there means the way to the top edge is free, so the column is
        // not shut.
        for (int i = index(row, column); i >= 0; i -= columns) {
            if (blank(i)) return true;
            if (const MosaroSprite* piece = pieces[i].get()) return !piece->canDrop();
        }
        return false;
    }

    // Borrowed from the layer, so such an object is good for one question and must not outlive a
    // change in the size of the matrix. The map is read without a null test and has to be loaded.
    const GameLayer::PieceCell* pieces;
    const MosaroMap* map;
    int rows, columns;
};

} // namespace

bool GameLayerUtil::isDynamicBlankGrid(int row, int column) const {
    // Outside the board counts as closed, which lets callers ask about neighbours without testing
    // the edges.
    if (!m_layer->isInBoard(row, column))
        return true;
    const FallCells cells(*m_layer);
    return cells.closed(cells.index(row, column));
}

bool GameLayerUtil::isNoDrop(int row, int column) const {
    // Nothing lies above the top row that could shut it.
    if (row < 1)
        return false;
    // The first cell asked lies off the board: off-board cells count as blank.
    if (!m_layer->isInBoard(row - 1, column))
        return true;
    return FallCells(*m_layer).shutFromAbove(row - 1, column);
}

// Looks for a way up to the top row over cells that are not closed, moving straight or diagonally.
// The loop itself follows the upper left, the recursion takes the other two: from (2, 3) it asks
// (1, 3) and (1, 4), then goes on at (1, 2). A closed cell ends its branch.
bool GameLayerUtil::isNotDeathCorner(int row, int column) const {
    int r = row, q = column;
    while (r >= 0 && q >= 0 && q < m_layer->columns) {
        if (r == 0 && !isDynamicBlankGrid(0, q))
            return true;
        if (isDynamicBlankGrid(r, q))
            return false;
        if (isNotDeathCorner(r - 1, q) || isNotDeathCorner(r - 1, q + 1))
            return true;
        --r;
        --q;
    }
    return false;
}

// Needed before a pass whenever a fixed obstacle may have gone or come since the last one;
// otherwise the slides are judged by the old board.
void GameLayerUtil::beginDropPass() const {
    m_reachValid = false;
}

bool GameLayerUtil::isNotDeathCornerCached(int row, int column) const {
    const int rows = m_layer->rows, columns = m_layer->columns;
    if (row < 0 || column < 0 || column >= columns || row >= rows)
        return false;
    // Filled at the first question of a pass and then reused. Pieces that can drop do not close a
    // cell, so their falling leaves the table correct.
    if (!m_reachValid) {
        // The walk of isNotDeathCorner, continued at (r - 1, q - 1), is the same question
        // asked of that cell, so a cell is reached when it is open and is in the top row or
        // one of its three upper neighbours is reached. Filled top down.
        const FallCells cells(*m_layer);
        m_reach.assign(static_cast<size_t>(rows) * columns, 0);
        signed char* reach = m_reach.data();
        for (int q = 0; q < columns; ++q)
            reach[q] = cells.closed(q) ? 0 : 1;
        for (int i = columns, r = 1; r < rows; ++r) {
            for (int q = 0; q < columns; ++q, ++i) {
                // Points at the cell straight above, so up[-1] and up[1] are its neighbours. In
                // the first and last column one of them would belong to another row, hence the
                // tests on q.
                const signed char* up = reach + i - columns;
                reach[i] = !cells.closed(i) && (up[0] || (q > 0 && up[-1]) || (q + 1 < columns && up[1])) ? 1 : 0;
            }
        }
        m_reachValid = true;
    }
    return m_reach[m_layer->cellIndex(row, column)] != 0;
}

// A question that also writes: a free target is claimed for the caller at once. If (2, 3) has
// claimed (3, 4), a slide from (2, 5) to the same cell is refused, while the first piece may
// repeat its own claim.
bool GameLayerUtil::checkAcrossOccupied(const Across& across) const {
    for (const Across& claim : m_layer->dropClaims) {
        if (claim == across)
            return false;
        if (claim.toRow == across.toRow && claim.toCol == across.toCol)
            return true;
    }
    m_layer->dropClaims.push_back(across);
    return false;
}

// A cheap first test, without reachability or claims: false rules a slide out, true does not
// promise one. From the bottom row there is nowhere to slide.
bool GameLayerUtil::maySlideFrom(int row, int column) const {
    const FallCells cells(*m_layer);
    if (row < 0 || row >= cells.rows - 1)
        return false;
    return cells.slideOpen(row, column - 1) || cells.slideOpen(row, column + 1);
}

// Follows the fall step by step from the given row and column and leaves the resting cell in them.
// The matrix is not touched; just the path and the claims grow. Blank or occupied cells below make
// it try a slide, and without one the fall ends.
void GameLayerUtil::initDropPath(MosaroSprite* piece, int& row, int& column) const {
    const FallCells cells(*m_layer);
    std::vector<eng::Vec2>& path = piece->getDropPath();
    const int rows = cells.rows;
    while (row < rows - 1) {
        if (cells.open(cells.index(row + 1, column))) {
            ++row;
        } else {
            // Falling straight has priority, then left, then right. A slide needs a side cell that
            // no piece can reach from the top row; otherwise the cell below it will be filled from
            // there, and sliding in would compete with that.
            int side = 0;
            if (cells.slideOpen(row, column - 1) && !isNotDeathCornerCached(row, column - 1))
                side = -1;
            else if (cells.slideOpen(row, column + 1) && !isNotDeathCornerCached(row, column + 1))
                side = 1;
            if (side == 0)
                break;
            Across step;
            step.fromRow = row;
            step.fromCol = column;
            step.toRow = row + 1;
            step.toCol = column + side;
            // Another piece has claimed the cell in this direction, so the fall ends here and the
            // other side is not tried.
            if (checkAcrossOccupied(step))
                break;
            ++row;
            column += side;
        }
        const eng::Vec2 point = m_layer->cellPosition(row, column);
        // The first step needs two points, the present position and the first cell reached, before
        // there is a direction to compare.
        if (path.size() < 2) {
            path.push_back(piece->getPosition());
            path.push_back(point);
            continue;
        }
        // Compares directions by cross product. After (64, 320) and (64, 192), the point (64, 64)
        // gives 0 == 0 and replaces the last one; (192, 64) gives 0 against 128 * -128, so a
        // corner is kept.
        const eng::Vec2& a = path[path.size() - 2];
        const eng::Vec2& b = path.back();
        // The same direction as the last segment: only turning points are kept.
        if ((b.x - a.x) * (point.y - b.y) == (point.x - b.x) * (b.y - a.y))
            path.back() = point;
        else
            path.push_back(point);
    }
}

// ---- shuffle and random picks ----

bool GameLayerUtil::isShuffleCell(int row, int column) const {
    const MosaroSprite* piece = pieceAt(row, column);
    if (!piece)
        return false;
    const int32_t a = piece->getAttributes();
    // Exact comparisons again: a basic piece may lie on magic terrain, but any further flag keeps
    // it out of the shuffle.
    return a == FLAG_BASIC || a == (FLAG_BASIC | FLAG_MAGICTERRAIN);
}

void GameLayerUtil::getShuffleChainH(const MosaroSprite* piece, std::vector<GRID>& out) const {
    out.clear();
    if (!piece)
        return;
    const int row = piece->getRow(), column = piece->getColumn();
    out.emplace_back(row, column);
    // The run is made of cells that can be shuffled, whatever their colours. There is no test of
    // the edge here; the walk ends because isShuffleCell is false where there is no piece.
    for (int q = column + 1; isShuffleCell(row, q); ++q)
        out.emplace_back(row, q);
    for (int q = column - 1; isShuffleCell(row, q); --q)
        out.emplace_back(row, q);
}

void GameLayerUtil::getShuffleChainV(const MosaroSprite* piece, std::vector<GRID>& out) const {
    out.clear();
    if (!piece) {
        eng::log("error! -- GameLayer::getShuffleChainV");
        return;
    }
    const int row = piece->getRow(), column = piece->getColumn();
    out.emplace_back(row, column);
    for (int r = row + 1; isShuffleCell(r, column); ++r)
        out.emplace_back(r, column);
    for (int r = row - 1; isShuffleCell(r, column); --r)
        out.emplace_back(r, column);
}

// The row is tried first, the column if the row is too short. On false, out still holds the short
// column run and is not to be used.
bool GameLayerUtil::canMatch3ShufflePos(const MosaroSprite* piece, std::vector<GRID>& out) const {
    getShuffleChainH(piece, out);
    if (out.size() < static_cast<size_t>(SHUFFLE_SEED_LINE)) {
        getShuffleChainV(piece, out);
        if (out.size() < static_cast<size_t>(SHUFFLE_SEED_LINE))
            return false;
    }
    // The run was gathered in one direction and then the other from the piece, so it has to be put
    // in order.
    std::sort(out.begin(), out.end());
    return true;
}

// Picks different places of the list, each of those left being equally in play. With too few
// entries it returns false and leaves out as it was; a count of 0 empties out and succeeds. The
// two lists must not be the same object, as out is cleared first.
bool GameLayerUtil::getRandomSprites(const std::vector<MosaroSprite*>& from, size_t count,
                                     std::vector<MosaroSprite*>& out) {
    if (from.size() < count)
        return false;
    out.clear();
    // Each draw picks among the ones not picked yet, in their order: the draw's number is
    // turned into a place in `from` by stepping over the places picked before it (kept in
    // order), rather than by taking the picked ones out of a copy.
    std::vector<size_t> picked;
    picked.reserve(count);
    while (out.size() < count) {
        // From five entries with places 1 and 3 picked, the draw lies in 0 to 2: 0 stays 0, 1
        // steps over 1 to 2, and 2 steps over both to 4. The divisor cannot be 0, because out is
        // still shorter than count, which is at most the size of the list.
        size_t index = static_cast<size_t>(lrand48()) % (from.size() - out.size());
        auto at = picked.begin();
        for (; at != picked.end() && *at <= index; ++at)
            ++index;
        // Inserted where the walk stopped, which keeps the places in rising order; the stepping
        // above depends on it.
        picked.insert(at, index);
        out.push_back(from[index]);
    }
    return true;
}

// ---- analytics ----

std::map<std::string, std::string> GameLayerUtil::flurryParams(const std::string& event,
                                                               const FLURRYPARAM& p) {
    auto has = [&event](const char* part) { return event.find(part) != std::string::npos; };
    std::map<std::string, std::string> params;
    params["max_passed_levelID"] = std::to_string(DBHandler::m_instance.getMaxPlayLevel());
    params["total_start"] = std::to_string(DBHandler::m_instance.getTotalStartNum());
    params["gameLevelID"] = std::to_string(p.levelId);
    // Event names are searched for parts, so a name containing "win_" gets the fail count here and
    // its stars and specials below. The purchase events are compared as a whole.
    if (has("win_") || has("fail_") || has("start_level_any")) {
        params["level_fail_num"] = std::to_string(p.failNum);
    }
    if (has("win_")) {
        params["level_stars"] = std::to_string(p.stars);
        params["level_combprop_num"] = std::to_string(p.composeNum);
    }
    if (event == "buyProp")
        params["buy_PropKey"] = p.propKey;
    if (event == "buyGem")
        params["buy_gem_num"] = std::to_string(p.gemNum);
    return params;
}

void GameLayerUtil::setFlurryInfo(const std::string& event, const FLURRYPARAM& p) {
    PlatFormUtil::flurryLogEvent(event, flurryParams(event, p));
}

// Writes just what the step uses: both cells for a swap, the first for a tap. Otherwise a and b
// keep their values, so the caller should set them beforehand.
void GameLayerUtil::getGuideGrid(int level, int step, GRID& a, GRID& b) {
    const GUIDESTEP* row = findGuideStep(level, step);
    if (!row) return;
    if (row->kind == GuideKind::Swap || row->kind == GuideKind::Tap) a = row->a;
    if (row->kind == GuideKind::Swap) b = row->b;
}

// False when the step is unknown or its anchor has no position at present; p is then left
// unchanged.
bool GameLayerUtil::getGuidePos(int level, int step, eng::Vec2& p) const {
    const GUIDESTEP* row = findGuideStep(level, step);
    return row && getGuideAnchorPos(row->guide, p);
}

bool GameLayerUtil::getMask3Pos(int level, int step, eng::Vec2& p) const {
    const GUIDESTEP* row = findGuideStep(level, step);
    return row && getGuideAnchorPos(row->mask3, p);
}

bool GameLayerUtil::getGuideAnchorPos(GuideAnchor anchor, eng::Vec2& p) const {
    switch (anchor) {
    case GuideAnchor::Layout:
        // This anchor has no position to compute here, so the caller is told false.
        return false;
    case GuideAnchor::Boss:
        if (!m_layer->boss || !m_layer->boardNode) return false;
        // The boss stands in the board node's space, so its position is converted to world space.
        p = m_layer->boardNode->convertToWorldSpace(m_layer->boss->getPosition());
        return true;
    case GuideAnchor::ShovelSlot:
    case GuideAnchor::BombSlot:
    case GuideAnchor::ForkSlot:
    case GuideAnchor::MagicStickSlot: {
        const ItemLayer* bar = m_layer->itemLayer.get();
        // One test serves the four slots, since they ask the same item bar.
        if (!bar) return false;
        if (anchor == GuideAnchor::ShovelSlot) p = bar->getShovelItemPos();
        else if (anchor == GuideAnchor::BombSlot) p = bar->getBombItemPos();
        else if (anchor == GuideAnchor::ForkSlot) p = bar->getRowItemPos();
        else p = bar->getMagicBarItemPos();
        return true;
    }
    case GuideAnchor::HudCurrentSlot:
    case GuideAnchor::HudTarget:
    case GuideAnchor::HudTargetLeft46:
    case GuideAnchor::HudBossHp: {
        const TargetLayer* hud = m_layer->targetLayer.get();
        if (!hud) return false;
        if (anchor == GuideAnchor::HudCurrentSlot) p = hud->getCurPropElementPosition();
        else if (anchor == GuideAnchor::HudBossHp) p = hud->getBossHpPosition();
        else p = hud->getTargetElementPosition();
        // Shares the position of the target element and moves it 46 units to the left.
        if (anchor == GuideAnchor::HudTargetLeft46) p.x -= 46;
        return true;
    }
    }
    return false;
}
