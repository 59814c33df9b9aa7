// The board questions of the game layer: chains of pieces of one kind through a piece,
// whether a swap makes a line, whether any useful swap exists, the compose colour rule
// that turns a matched colour into a special, which obstacles react to removals next to
// them, the level's targets, stars and the boss ice share, the drop paths of gravity, the
// shuffle lines, the unlock schedule of the specials, and the analytics events of a level.
//
// Rules that only look at the board never change it. The operations that do change it say
// so: swapInMatrix (and checkSwapMatch, which undoes its exchange before it returns),
// checkMagicTerrainMatch3 and applyComposeRule (reward flags and the compose colour),
// checkAcrossOccupied (records a claim of the current gravity pass) and initDropPath (the
// piece's path and the claim list).
// Scratch chains are kept in members, so the per-frame questions allocate nothing once warm.
#pragma once

#include "ElementDefine.h"
#include "gamelayer/Across.h"
#include "gamelayer/FlurryParam.h"
#include "gamelayer/GuideStep.h"

#include "base/Types.h"

#include <map>
#include <string>
#include <vector>

class GameLayer;
class MosaroSprite;

// One exchange between two cells, as the shuffle records it.
struct SwapGrid {
    int firstRow = 0;
    int firstColumn = 0;
    int secondRow = 0;
    int secondColumn = 0;
};

class GameLayerUtil {
  public:
    using Chain = std::vector<MosaroSprite*>;

    explicit GameLayerUtil(GameLayer* layer);

    // The zergs' straight-line rule on the layer's walk grid: the cells share a row or a
    // column and every cell strictly between is walkable; next is one step from `from`.
    bool isLineWalkAble(const GRID& from, const GRID& to, GRID& next) const;

    // ---- unlock schedule (by g_nLevel) ----
    // Number of fish colours whose special is unlocked: 1 up to level 7, 2 up to 25, 3 up to
    // 37, 4 up to 54, then 5.
    static int getComposeCount();
    // False for "". "compose1".."compose5" at position 0..4 counts as unlocked while
    // getComposeCount() is at least its position; any other type fails the consistency check
    // and counts as unlocked.
    static bool isPropUnlocked(const std::string& propType);
    // Items unlocked in the bar, counted from index 0: by g_nLevel, or by the highest
    // playable level while g_nLevel is 1 (on the world map): 1 from level 20, 2 from 32, 3
    // from 42, 4 from 53.
    static int getGlobalItemUnlockedCount();
    // The picture announcing the special unlocked at the level (8, 26, 38, 55); "" for
    // every other level.
    static std::string getPropFilePath(int level);

    // ---- chains and swaps ----
    // The run of pieces of the piece's kind through it: the piece first, then its
    // neighbours to the right (downwards), then to the left (upwards). Only a basic piece
    // starts a run. Returns the length.
    int getHorizontalChain(MosaroSprite* piece, Chain& out) const;
    int getVerticalChain(MosaroSprite* piece, Chain& out) const;
    // Either chain through the piece has 3 or more pieces; false for no piece.
    bool checkSelfMatch(MosaroSprite* piece) const;
    // Exchanges two movable pieces in the matrix with their row and column fields (no
    // animation); false, with nothing changed, when either is missing or cannot move.
    bool swapInMatrix(MosaroSprite* a, MosaroSprite* b) const;
    // Whether exchanging the two would give either a line; the matrix is as before.
    bool checkSwapMatch(MosaroSprite* a, MosaroSprite* b) const;
    // Whether exchanging the piece with a neighbour (left, right, up, down) gives the piece
    // itself a line; the pair of the last such neighbour is reported.
    bool match3Enable(MosaroSprite* piece, MosaroSprite*& outA, MosaroSprite*& outB) const;
    // Whether the board has a useful swap; swaps that would make a special come first.
    bool isMatch3Enable(MosaroSprite*& outA, MosaroSprite*& outB) const;

    // ---- the compose colour rule ----
    // A match of this piece's colour makes a special now.
    bool canCompose(const MosaroSprite* piece) const;
    // "compose2" -> "element2"; "" for anything but "compose1".."compose5".
    static std::string getBaseTypeFromComposeType(const std::string& type);
    // Gives the reward flag to every piece of a line of three or more that stands on magic
    // terrain, and takes the compose colour from it; true when any was marked.
    bool checkMagicTerrainMatch3(const Chain& chain) const;
    // After a matching player swap of a (the touched piece) and b (its partner) at their new
    // cells: decides which piece, if any, becomes a special, and the armed colour.
    void applyComposeRule(MosaroSprite* a, MosaroSprite* b) const;
    // The same with the four chains the swap has already read (a across and down, then b).
    void applyComposeRule(MosaroSprite* a, MosaroSprite* b, const Chain& ah, const Chain& av, const Chain& bh,
                          const Chain& bv) const;

    // ---- obstacles next to removals ----
    // "ice", "shell", "minifishtank" and "eatpropmonster" take damage from a removal next
    // to them.
    static bool isNeighborRemoveable(const std::string& type);
    // Only the player's own line damages it: false for "ice" and "minifishtank".
    static bool isNeedPlayerMatch(const std::string& type);
    // The same two questions of a piece, answered from its type id (asked for every neighbour
    // of every piece a line takes).
    static bool isNeighborRemoveable(const MosaroSprite& piece);
    static bool isNeedPlayerMatch(const MosaroSprite& piece);
    // The first of them by type number, inline (each answer worked out once).
    static bool isNeighborRemoveableType(int typeId) { return typeFactOf<bool, isNeighborRemoveable>(typeId); }

    // ---- targets, score and stars ----
    bool isTargetSprite(const MosaroSprite* piece) const;
    // The piece's target is complete (true for a piece that is no target).
    bool isCollectFull(const MosaroSprite* piece) const;
    // Every target has a collected entry, a count other than -1, and is reached.
    bool isTargetFinished() const;
    // Points for one removed piece of the type, tripled for a target type.
    int getScore(const std::string& type) const;
    int getScore(int typeId) const;  // the type by its number (typeIdOf)
    // The points of the type before the target bonus.
    static int getBaseScore(const std::string& type);
    static int getBaseScore(int typeId);
    int getStarsByScore(int score) const;
    static bool isBossLevel(int level);
    // Pieces of type "ice" per basic piece on the board; 100 without a basic piece.
    float getBossLevelIceCoef() const;

    // ---- gravity ----
    // A "blank" map cell, or a cell holding a piece that cannot drop. Cells off the board
    // count as blank.
    bool isDynamicBlankGrid(int row, int column) const;
    // Nothing can ever fall straight into the cell: walking up from the row above, the first
    // cell that is not empty is blank or fixed.
    bool isNoDrop(int row, int column) const;
    // The cell is reached from an open top cell by a chain of open cells, stepping up,
    // up-left or up-right. The plain recursive walk.
    bool isNotDeathCorner(int row, int column) const;
    // The same answers from a table built once per gravity pass (fixed obstacles and blank
    // cells do not change during a pass); beginDropPass forgets the table.
    bool isNotDeathCornerCached(int row, int column) const;
    void beginDropPass() const;
    // True when another piece already slides into the same cell in this pass; otherwise the
    // step is recorded and the answer is false.
    bool checkAcrossOccupied(const Across& across) const;
    // The piece's fall from (row, column) into its drop path; row and column become the cell
    // it ends in.
    void initDropPath(MosaroSprite* piece, int& row, int& column) const;
    // A piece at (row, column) whose cell below is taken could slide: beside the cell below
    // lies an empty cell that is not blank, with nothing that can fall straight into it.
    // False means its fall has no step at all (the reachability and the claims of the pass
    // are not asked).
    bool maySlideFrom(int row, int column) const;

    // ---- shuffle and random picks ----
    // The cells of the line of plain fish (mask FLAG_BASIC or FLAG_BASIC|FLAG_MAGICTERRAIN)
    // through the piece: its own, then to the right (downwards), then to the left (upwards).
    void getShuffleChainH(const MosaroSprite* piece, std::vector<GRID>& out) const;
    void getShuffleChainV(const MosaroSprite* piece, std::vector<GRID>& out) const;
    // The piece lies in such a line of at least four cells; the cells come back sorted.
    bool canMatch3ShufflePos(const MosaroSprite* piece, std::vector<GRID>& out) const;
    // Picks count distinct pieces at random; false (out untouched) when from has fewer.
    static bool getRandomSprites(const std::vector<MosaroSprite*>& from, size_t count,
                                 std::vector<MosaroSprite*>& out);

    // ---- analytics ----
    // The parameter map of an event: the player's progress always, the level's failures,
    // stars and specials on the events that concern them, the purchase on "buyProp" and
    // "buyGem". Numbers are written in decimal.
    static std::map<std::string, std::string> flurryParams(const std::string& event, const FLURRYPARAM& p);
    // Builds the event's parameters and hands them to the platform's analytics.
    static void setFlurryInfo(const std::string& event, const FLURRYPARAM& p);

    // --- the tutorial's step script (gamelayer/GuideStep) ---
    // Writes the step's cells into a and b, only those the script names (the caller has
    // zeroed both).
    static void getGuideGrid(int level, int step, GRID& a, GRID& b);
    // The world point the step's main mask container goes to; false when it stays where
    // its layout puts it.
    bool getGuidePos(int level, int step, eng::Vec2& p) const;
    // The world point the step's third mask goes to; false when it stays put.
    bool getMask3Pos(int level, int step, eng::Vec2& p) const;
    // The world point of a HUD element, the boss or an item slot; false for Layout and for
    // an element the level does not show.
    bool getGuideAnchorPos(GuideAnchor anchor, eng::Vec2& p) const;

    // --- the automatic player's reports (gamelayer/GameLayerUtilReport) ---
    // One line per statistics record of the layer, in level order, each logged; the lines
    // are returned as well.
    std::vector<std::string> saveTestResult() const;
    // The statistics line of one record ("nLevelID: %d, nTotalNum: %d, ...", nTime in
    // seconds).
    static std::string formatTestResult(const struct AIParamInfo& info);
    // Renders the running scene into a texture the size of the window and writes it to the
    // file as a PNG; false (logged) when that fails.
    bool saveScreen(const std::string& file) const;

  private:
    MosaroSprite* pieceAt(int row, int column) const;
    bool chainMatches(MosaroSprite* piece) const;
    // The reward flag, the compose colour and, for the row/column special, its direction.
    void giveReward(MosaroSprite* piece, bool horizontal) const;
    bool isShuffleCell(int row, int column) const;

    GameLayer* m_layer;
    // Reachability of each cell for the current gravity pass: -1 not yet known, 0 or 1.
    mutable std::vector<signed char> m_reach;
    mutable bool m_reachValid = false;
};
