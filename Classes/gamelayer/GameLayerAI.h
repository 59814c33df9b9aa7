// The automatic player of the game layer: a rule-based chooser of one action at a time on
// an idle board. It clears obstacles first (eat-prop monsters, bombs, shells, full fish
// tanks, ice, bubbles, double ice), then builds and spends specials and makes the swaps the
// unfinished targets need. Every action goes through the game layer's own operations (the
// player's swap, the specials' tap effects, the dead-board shuffle), so the automatic
// player never has rules of its own for what a move does.
//
// The questions (canRemovedByProp, canRemovedByMatch3, getAllMatch3Groups, ...) only look
// at the board: their trial swaps are worked out on the matrix as the swap would leave it,
// without exchanging any piece, so asking costs no reference counting and no board writes.
// updateAIOperation, updateBaseAIRule and aiUseProp act.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class GameLayer;
class MosaroSprite;

// One possible move: the piece that is moved, then its partner.
struct Match3Group {
    MosaroSprite* first = nullptr;
    MosaroSprite* second = nullptr;
};

class GameLayerAI {
public:
    explicit GameLayerAI(GameLayer* layer) : m_layer(layer) {}
    // One per layer: it keeps a copy of its layer's board and pointers into its own lists.
    GameLayerAI(const GameLayerAI&) = delete;
    GameLayerAI& operator=(const GameLayerAI&) = delete;
    GameLayer* getLayer() const { return m_layer; }

    // Chooses and performs one action on an idle board: 1 when it made a swap, 0 when it
    // used a special or had the board shuffled.
    int updateAIOperation();
    // The general rule once no obstacle asks for attention: make specials while there are
    // few, spend them when hurried or when they serve a target, else swap for a target.
    // Returns like updateAIOperation.
    int updateBaseAIRule();

    // Every possible move by the type of its moved piece (types in name order, moves in
    // board order).
    void getAllMatch3Groups(std::map<std::string, std::vector<Match3Group>>& groups) const;
    // The targets still short of their count (their type numbers, typeIdOf), in the order of
    // TARGET_TYPES; returns the sum of the missing counts.
    int getUnfinishedTargets(std::vector<int>& typeIds) const;
    // A special whose effect reaches the piece: a row special in its row (left to right), a
    // column special in its column (top to bottom), a bomb special in the 3 x 3 square
    // around it (row by row). Only for a piece that specials can remove.
    bool canRemovedByProp(MosaroSprite* piece, MosaroSprite*& special) const;
    // A swap of a piece within three steps of the target whose line takes the target away;
    // first is the moved piece, second its partner.
    bool canRemovedByMatch3(MosaroSprite* piece, MosaroSprite*& first, MosaroSprite*& second) const;
    // The line reaches the target: a piece of it stands on the target's cell, or, for a
    // type removed by matches next to it, beside the target; otherwise only the moved piece
    // (the chain's first) is looked at.
    bool isMatch3ChainsNeighbor(const MosaroSprite* piece, const std::vector<MosaroSprite*>& chain) const;

    // Fires a special without a tap: it is marked for removal and what a tap on it does
    // runs at its own cell, without the tap's sound. Changes the board.
    void aiUseProp(MosaroSprite* piece);

    // An estimate of the end-of-level bonus: remaining moves x columns x 10 x 1.1, plus 60
    // for each special on the board. In an automatic play the remaining moves are those
    // left of the level's own allowance (none once the play used more).
    int getRestTotalScore() const;

private:
    // Clears the target by a special (true when one was fired).
    bool clearByProp(MosaroSprite* piece);
    // Clears the target by a swap (true when the swap was made).
    bool clearByMatch3(MosaroSprite* piece);
    // Hands the pair to the game layer's swap; true when it made a line.
    bool makeSwap(MosaroSprite* first, MosaroSprite* second);
    // A special a tap could fire now: a prop piece not covered by a bubble.
    static bool isUsableSpecial(const MosaroSprite* piece);
    // GameLayerUtil::match3Enable's answer for the piece (the pair of the last neighbour,
    // left, right, up, down, whose exchange gives the piece a line).
    bool findMove(MosaroSprite* piece, Match3Group& move) const;
    // A basic type on the board and, once asked (firstMoveOf), its first move in board order:
    // the front of its entry in getAllMatch3Groups, if it has one.
    struct TypeMove {
        int typeId = -1;
        bool asked = false;
        bool found = false;
        Match3Group move;
    };
    // The basic types on the board in name order (the order of getAllMatch3Groups), none asked.
    void getBasicTypes(std::vector<TypeMove>& types) const;
    bool firstMoveOf(TypeMove& type) const;

    // The board as the questions read it while an action is chosen: each cell's piece, type
    // number and attribute mask, surrounded by BORDER rows and columns of empty cells so that
    // the swap diamond around a piece needs no bounds checks. Beside it, for each kind of
    // piece (a type number with or without the bomb flag, the only attribute that decides
    // which pieces are of one kind; numbered type number x 2, + 1 with the bomb flag), its
    // cells as one bit mask per row: the cell in column c is bit c + MASK_PAD, and MASK_PAD
    // empty rows lie before the first row and after the last.
    struct Cell {
        MosaroSprite* piece = nullptr;
        int typeId = -1;
        int32_t attributes = 0;
        bool operator==(const Cell& o) const {
            return piece == o.piece && typeId == o.typeId && attributes == o.attributes;
        }
    };
    static constexpr int BORDER = 3;
    static constexpr int MASK_PAD = 3;
    // The largest board side the masks hold (with their padding and the windows read from
    // them, in 64 bits).
    static constexpr int MASK_SIDE = 56;
    // Reads the board into m_grid and the kinds' masks. The copy answers for the board only
    // while every piece stands in the cell its row and column fields name (m_gridExact), as
    // it always does on an idle board; otherwise the questions are worked out on the pieces.
    // The same pass notes every cell's obstacles (m_obstacles) and whether any special could
    // be fired. The copy is kept from one choice to the next and read again only in the
    // cells whose piece changed since (another piece, or the piece's board revision stamp
    // is later); a fish tank's cell is read every time, its fullness has no stamp. With the
    // layer's verifySkips set, every read is checked against one of every cell.
    void readBoard() const;
    // The read itself (readBoard adds the check).
    void readChangedCells() const;
    // Room for the kind's masks and counts.
    void growKinds(size_t kind) const;
    // What the obstacle rules of updateAIOperation look for in a cell, one bit each.
    enum Obstacle : unsigned char { SHELL = 1, FULL_TANK = 2, ICE = 4, BUBBLE = 8, ICE2 = 16 };
    // The piece is a special a tap could fire now (isUsableSpecial), from its mask.
    static bool usableSpecialOf(const MosaroSprite& piece, int32_t attributes);
    // The type numbers the obstacle rules look for.
    struct ObstacleIds {
        int ice, ice2, ice2Terrain;
    };
    // The obstacles of the piece whose type number and mask are given.
    static unsigned obstaclesOf(const MosaroSprite& piece, int typeId, int32_t attributes, const ObstacleIds& ids);
    // The cell's part of the copy (kept, its grid cell) made that of the piece now in it
    // (nullptr: none).
    void replaceCell(size_t cell, int row, int column, MosaroSprite* piece, Cell& kept, const ObstacleIds& ids) const;
    // The fast answer of lineMasks: without a bomb kind on the board a plain kind's own cells.
    const uint64_t* lineMasksOf(size_t kind) const;
    // On an exact grid, m_composable: the basic pieces of each row that a match of their
    // colour would make into a special now (GameLayerUtil::canCompose, whose answers are
    // kept by type number and prop bit).
    void findComposable() const;
    bool composeAnswer(const MosaroSprite* piece) const;
    int gridIndex(int row, int column) const { return (row + BORDER) * m_gridWidth + column + BORDER; }
    // The grid answers for a piece whose fields name this cell.
    bool gridAnswers(int row, int column) const;
    // Makes room for the kind's masks and, the first time in a choice, empties its own.
    void useKind(size_t kind) const;
    // The cells whose pieces are of one kind with the kind's pieces (isSameKind), by row
    // (indexed by the row, from -MASK_PAD to rows + MASK_PAD - 1).
    const uint64_t* lineMasks(size_t kind) const;
    // The kind's own cells by row (indexed like lineMasks); nullptr when none is on the board.
    const uint64_t* ownRows(size_t kind) const;

    // What exchanging a piece with each of its four neighbours (STEPS: left, right, up,
    // down) does: whether the exchange is made (a neighbour that can move, both cells on the
    // board) and which chains of the moved piece are then lines.
    enum TrialBits : unsigned char { EXCHANGED = 1, LINE_ACROSS = 2, LINE_DOWN = 4 };
    struct Trials {
        unsigned stamp = 0;  // the choice they were worked out for (0: none)
        const MosaroSprite* piece = nullptr;
        unsigned char steps[4] = {};
        unsigned char any = 0;  // the steps' bits together
    };
    // The trials of a movable basic piece whose row and column fields are given. While an
    // action is chosen (Choosing) each piece's trials are worked out once and read by every
    // rule that tries exchanges: until the action is taken the board stays as it is (a
    // question changes nothing, a swap that makes no line puts its pieces back).
    const Trials& trialsOf(MosaroSprite* piece, int row, int column) const;
    void workOutTrials(MosaroSprite* piece, int row, int column, Trials& trials) const;
    // The same from m_moves, for the grid's movable basic piece in the cell.
    void movesOf(int row, int column, Trials& trials) const;
    // The trials of every movable basic piece of a row on an exact grid, as masks.
    struct RowMoves {
        uint64_t exchanged[4] = {}, across[4] = {}, down[4] = {};
        uint64_t lines = 0;  // any exchange lines the piece up
    };
    const RowMoves& movesInRow(int row) const;
    // canRemovedByProp on an exact grid, for a piece in the cell.
    bool specialOnGrid(int row, int column, MosaroSprite*& special) const;
    // canRemovedByMatch3 on an exact grid.
    bool clearingSwapOnGrid(MosaroSprite* target, int row, int column, MosaroSprite*& first,
                            MosaroSprite*& second) const;

    // Opens a choice: the board is read and earlier trials are forgotten; an inner one (a
    // question asked while an action is chosen) reads what the outer one read.
    class Choosing {
    public:
        explicit Choosing(const GameLayerAI& ai);
        ~Choosing();
        Choosing(const Choosing&) = delete;
        Choosing& operator=(const Choosing&) = delete;

    private:
        const GameLayerAI& m_ai;
        bool m_outer;
    };

    GameLayer* m_layer;
    mutable bool m_choosing = false;
    // The board read for the present choice.
    mutable std::vector<Cell> m_grid;
    mutable int m_gridRows = -1, m_gridColumns = -1, m_gridWidth = 0;
    mutable bool m_gridExact = false;
    // A cell's flags: a usable special, a piece out of its cell; the row masks holding it.
    enum CellFlags : unsigned char {
        USABLE = 1,
        STRANGER = 2,
        MOVABLE = 4,
        MOVABLE_BASIC = 8,
        BASIC = 16,
        BASIC_PROP = 32,
        USABLE_ROW = 64
    };
    struct CellNote {
        int kind = -1;  // the kind whose masks hold the cell (-1: none)
        unsigned flags = 0;
    };
    // The kept copy: whether it holds the board of the layout above, the board revision's
    // cells count when it was read, and by cell of the layer what its piece added to it.
    mutable bool m_copyValid = false;
    mutable uint64_t m_seenRevision = 0;
    mutable std::vector<CellNote> m_notes;
    // Over the board: cells by obstacle bit, usable specials, pieces out of their cell (or
    // of no type number); by kind its cells and whether m_kindsOnBoard lists it.
    static constexpr int OBSTACLE_BITS = 5;
    mutable int m_obstacleCounts[OBSTACLE_BITS] = {};
    mutable int m_usableCount = 0, m_strangers = 0;
    mutable std::vector<int> m_kindCounts;
    mutable std::vector<unsigned char> m_listed;
    // By kind: the choice whose cells its own masks hold, the choice whose board its line
    // masks were made from.
    mutable std::vector<unsigned> m_kindStamps, m_lineStamps;
    // The kinds with cells on the board, then those first asked for in this choice.
    mutable std::vector<size_t> m_kindsOnBoard;
    mutable int m_bombKinds = 0;  // of them with the bomb flag
    // By kind: its own cells and those of one kind with it (kinds x padded rows).
    mutable std::vector<uint64_t> m_ownRows, m_lineRows;
    // By padded row: the cells of pieces that can move, and of those the basic ones; the
    // basic pieces, of them those with the prop bit; the specials a tap could fire.
    mutable std::vector<uint64_t> m_movable, m_movableBasic, m_basic, m_basicProp, m_usableSpecials;
    mutable std::vector<uint64_t> m_composable;  // by padded row (findComposable)
    // By cell of the layer (every cell, exact grid or not): the obstacles (Obstacle bits),
    // and for the whole board their union and whether any special could be fired.
    mutable std::vector<unsigned char> m_obstacles;
    mutable unsigned m_obstaclesPresent = 0;
    mutable bool m_anyUsableSpecial = false;
    // By padded row, valid when the row's stamp is the choice's.
    mutable std::vector<RowMoves> m_moves;
    mutable std::vector<unsigned> m_moveStamps;
    // By the cell the piece's fields name; valid for the choice numbered m_stamp.
    mutable std::vector<Trials> m_trials;
    mutable unsigned m_stamp = 0;
    mutable Trials m_scratchTrials;
    // Scratch lists of the rules, kept so that a warm player allocates nothing per move.
    std::vector<MosaroSprite*> m_specials;
    std::vector<int> m_unfinished;
    std::vector<TypeMove> m_types;
    // getBasicTypes: the types seen (by type number, the call's number), the last set of
    // types in number order and in name order.
    mutable std::vector<unsigned> m_seen;
    mutable unsigned m_seenStamp = 0;
    mutable std::vector<int> m_basicIds, m_nameOrderOf, m_nameOrder;
    // canCompose's answers by type number x 2 + prop bit, for the armed colour and the number
    // of unlocked specials they were given for.
    static constexpr signed char UNASKED = -1;
    struct ComposeAnswers {
        std::string composeFor;
        int count = -1;
        std::vector<signed char> answers;
    };
    // The answers for the last few pairs of armed colour and number of unlocked specials (a
    // deque: an entry keeps its address as more come), and those for the present pair.
    static constexpr size_t COMPOSE_SETS = 16;
    std::deque<ComposeAnswers> m_composeSets;
    ComposeAnswers* m_composeAnswers = nullptr;
    mutable std::vector<MosaroSprite*> m_chain;
    // The level's targets as getUnfinishedTargets last read them: the name, its type number
    // and rank among TARGET_TYPES (-1: none of them), in the map's order.
    struct TargetOfMap {
        std::string name;
        int typeId = -1;
        int rank = -1;
    };
    mutable std::vector<TargetOfMap> m_targetsOfMap;
};
