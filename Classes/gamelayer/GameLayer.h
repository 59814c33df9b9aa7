// The in-level layer and owner of the board: it builds the level from its map, holds the
// board matrices, receives touches, and runs the whole game through its per-frame update.
// Nothing new happens while any piece is unstable (moving or animating); every timed step
// is measured on an idle timer that restarts whenever the board is busy.
//
// Board state lives in plain arrays indexed row * columns + column. The four board helpers
// (queries, props, effects, automatic player) hold a pointer back to this layer and read
// and change its fields directly.
//
// Depends on the map, the board node, the piece model, the four helpers, AudioHelper and
// the engine's layer, scheduler, touch dispatch and actions.
#pragma once

#include "BoardRevision.h"
#include "BossParam.h"
#include "ElementDefine.h"
#include "PiecePool.h"
#include "gamelayer/AIParamInfo.h"
#include "gamelayer/AStar.h"
#include "gamelayer/Across.h"
#include "TypeCounts.h"
#include "gamelayer/ZergPosParam.h"
#include "platform/BackButtonListener.h"

#include "action/MoveAlong.h"
#include "base/RefPtr.h"
#include "scene/Layer.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {
struct BezierConfig;
class FiniteTimeAction;
class Scene;
class Touch;
class Scale9Sprite;
} // namespace eng

class BoardNode;
class BossSprite;
class GameLayerAI;
class GameLayerEffect;
class GameLayerUseProp;
class GameLayerUtil;
class IntroLayer;
class ItemLayer;
class JellySprite;
class MagicTerrainSprite;
class MosaroMap;
class MosaroSprite;
class TargetLayer;

// The level being played, raised to the player's highest playable level; the unlock
// schedules read it. 1 until a level is played.
extern int g_nLevel;

class GameLayer : public eng::Layer, public BackButtonListener {
public:
    using PieceRef = eng::RefPtr<MosaroSprite>;
    using PieceList = std::vector<PieceRef>;
    // A cell of the board's piece array (see BoardCell).
    using PieceCell = BoardCell<MosaroSprite>;

    enum GameState { STATE_PLAYING = 0, STATE_ENDING = 1, STATE_BONUS = 2, STATE_ENDED = 3 };

    // A scene holding a new game layer for the level; nullptr (with a log line) when the
    // level cannot be loaded.
    static eng::Scene* scene(int level, bool plusFive);
    // A scene for automatic plays of the level: the layer keeps the statistics table and
    // plays series headless through AILoop. No tutorial, no touches, nothing stored for the
    // player; the unlock schedule is that of a player reaching the level. nullptr (with a
    // log line) when the level cannot be loaded.
    static eng::Scene* scene(int level, const std::map<int, AIParamInfo>& statistics);
    static GameLayer* create(int level, bool plusFive);
    ~GameLayer() override;

    // Touch handling: claims every touch; the touch may act only on a still board.
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    // Targeted, priority 1, not swallowing.
    void registerWithTouchDispatcher() override;
    virtual MosaroMap* getMosaroMap() const { return mosaroMap.get(); }
    virtual int getRestMove() const { return restMove; }
    virtual int getLevelID() const { return levelId; }
    using eng::Layer::init;
    virtual bool init(int level, bool plusFive);
    // The back key opens the pause dialog through the item bar's settings button.
    void onBackButtonPressedCallback() override;
    void update(float dt) override;

    void setShuffleFlag(bool flag) { shuffling = flag; }
    // Levels 30, 50, 70 and 90.
    bool isBossLevel() const;
    // Restarts the level in place: lists, counters, flags and timers cleared, moves from
    // the map, the board filled again.
    void resetGameLayerInfo();

    // The centre of a cell in the board node's space.
    // (Inline: every step of every fall asks it.)
    eng::Vec2 cellPosition(int row, int column) const {
        return eng::Vec2(128.0f * column + 64, 128.0f * (rows - row) - 64);
    }
    int cellIndex(int row, int column) const { return row * columns + column; }
    bool isInBoard(int row, int column) const { return row >= 0 && column >= 0 && row < rows && column < columns; }
    MosaroSprite* pieceAt(int row, int column) const;

    // No piece of pendingCollect is still unstable.
    bool isCollect2Enable() const;

    // --- touches and swaps ---
    // The player's swap of selected and swapTarget; true when it made a line (a move is
    // spent), false when both pieces went back.
    bool swapOperate();
    // Exchanges two pieces with animation and no game rules.
    void swapSprite(MosaroSprite* a, MosaroSprite* b);
    // Sets playerMatchFlag on every piece of a chain of three or more.
    void setPlayerMatchFlag(const std::vector<MosaroSprite*>& chain);
    // The basic type whose next match makes a special.
    std::string getBaseTypeCanComb() const;

    // --- removal, scoring and collection ---
    // Marks a piece for removal and damages its neighbours.
    void markSpriteNeedRemove(MosaroSprite* piece);
    // The removal rules of one marked piece (effects, shells, fish tanks, bubbles, targets,
    // bombs); the caller clears the mark afterwards.
    void removeMarkedSprite(MosaroSprite* piece);
    // Sends the target pieces gathered by this frame's removals to the HUD.
    void collectFrameTargets();
    // Flies target pieces to the HUD and removes them.
    void collectTargetElements(const PieceList& list);
    // Pieces a prop effect carried away (value 2): each is collected twice, by itself and by
    // a twin made beside it; out receives both.
    void collectTargetElements2(const PieceList& list, PieceList& out);
    // Takes a piece out of the matrix (and the monster lists) and creates the special it
    // earned.
    void removeMosaroSpriteFromMatrix(MosaroSprite* piece);
    // Counts a piece that finished leaving and removes it from its parent.
    void removeMosaroSprite(MosaroSprite* piece);
    // Takes a piece out of the matrix, the bomb list and the exploded queue and removes it,
    // without counting.
    void delMosaroSprite(MosaroSprite* piece);
    // Takes a jelly out of its matrix and its parent and counts one "jelly".
    void removeJellySprite(JellySprite* jelly);
    // Adds n pieces of the type to the score and the collected counts (never below 0).
    void addCollection(const std::string& type, int n);
    void addCollection(int typeId, int n);  // the type by its number (typeIdOf)
    // Marks every line of three or more on the still board and plays its erase sound.
    void scanAndMarkMatches();

    // --- gravity and refill ---
    // One gravity pass: every piece that can drop falls (lower rows first), then the refill.
    void runGravityPass();
    // Lets a piece fall along its drop path.
    void drop(MosaroSprite* piece);
    // Refills empty top cells with new pieces, sweep after sweep.
    void dropNewElement();
    // The same two, told whether the director jumps time (a pass asks it once for all its
    // falls: nothing in a pass turns the jump on or off).
    void drop(MosaroSprite* piece, bool timeJump);
    void dropNewElement(bool timeJump);

    // --- dead boards, hints and the start flash ---
    // The dead-board check of an idle board: hint search, or a shuffle.
    void runDeadBoardCheck();
    // Rearranges the plain fish so that a swap works again; returns true.
    bool shuffle();
    void ShowTipInfo();
    void showFlashScreen();
    // --- the tutorial ---
    // Opens the overlay of the current step; false when its layout cannot be read.
    bool openNextGuideStep();
    // "newccb/guide/level%d_%d.ccbi" of this level and the step.
    std::string getGuideFileName(int step) const;
    // True when the current step is completed by a tap: a tap on its cell (mustTapCell
    // true) or on the continue button (false). Swap steps and item lessons give false.
    bool isTouchContinueGuide(bool& mustTapCell) const;
    // The world point the current half of an item lesson waits for; (0, 0) otherwise.
    eng::Vec2 get2StepGuidePos() const;
    // Advances the script: the open step is done (or an item lesson's first half is).
    void handleGuide();
    // What the open step makes of a touch coming down at a world point on (row, column).
    enum GuideTouch { GUIDE_TOUCH_IGNORED, GUIDE_TOUCH_TAKEN, GUIDE_TOUCH_NORMAL };
    GuideTouch applyGuideTouchRules(const eng::Vec2& world, int row, int column);
    // --- the end of the level (GameLayerLevelEnd.cpp) ---
    // Bonus phase: fires the board's specials from the bottom row up; without bonusStarted
    // only the first one (on a still board) and true; with it every one, and false.
    bool useAutoProp();
    // One remaining move per row, from the bottom up, turns the row's leftmost piece into a
    // row special.
    void restMoveToRowProp();
    // Puts a row special in the piece's cell (the piece lights up and goes); spends nothing.
    void replaceToRowProp(MosaroSprite* piece);
    // Stores the result, reports it and opens the win, fail or out-of-moves dialog.
    void gameOver();
    // Play on with 5 moves after running out.
    void add5MovesPlayOn();
    // What a tap on the special runs at its own cell; the tap plays its sound, the bonus
    // phase does not.
    void firePropPiece(MosaroSprite* piece, bool withSound);
    void updateEatPropMonsters();
    void checkMagicTerrainBombs();
    void updateBombs();
    void updateZergPos();
    void updateZergEnd();
    void updateZergRefreshParam();
    void initPathFinder(const std::vector<unsigned char>& grid, int width, int height);
    // Makes the boss character named by the parameters and adds it to the board.
    void createBoss(const BOSSPARAM& param);

    // --- the automatic player (GameLayerAILoop.cpp) ---
    // Plays the series of the level: one play after the other, each from the level's
    // starting board with AI_START_MOVES moves, the frame loop stepped through the director
    // with every delay removed and one automatic action each time the board is idle, until
    // AIOver reports the series complete. Call it outside a frame, with this layer's scene
    // running.
    void AILoop();
    // Counts the finished play in the level's record; false (the layer reset for the next
    // play) until the series has aiPlays plays, then true with the record's duration.
    bool AIOver();
    // The board is idle for the automatic player: still, playing, no after-move action or
    // fish tank or exploded bomb waiting, moves left and targets open.
    bool isAIIdle() const;
    bool isAutoPlay() const { return aiMode; }

    // --- what the frame's board passes saw ---
    // The board's generations: numbers that stay the same as long as nothing a frame's pass
    // reads of the cells changed, and move on as soon as anything may have. cellsGeneration
    // covers the pieces and jellies in the cells and the pieces' cells, kinds and marks (all
    // the line scan reads); boardGeneration also the pieces' busy flags. A pass that found
    // nothing to do keeps the generation it saw and skips the cells while it stays the same.
    // Both follow the board revision, which the cells and the pieces note as they change.
    uint64_t cellsGeneration();
    uint64_t boardGeneration();
    // Whether a piece or a jelly in the cells is marked for removal, and whether a piece is
    // busy: from the board revision's counts when they say no cell of any board is or when
    // this board is the only one, else from a look at the cells, read again only when
    // boardGeneration moved on.
    struct CellsSummary {
        uint64_t generation = 0;  // 0: never read
        bool marked = false;
        bool busy = false;
    };
    const CellsSummary& cellsSummary();
    // A hash of the pieces in the cells with their marks and busy flags, and of the jellies.
    // For checks: while boardGeneration stays the same, so does this.
    uint64_t cellsHash() const;
    // With this set, every pass that skips the cells reads them all the same, and the line
    // scan's candidates are found one three at a time as well: skipChecks counts the checks,
    // skipMismatches each time the full look came out otherwise (a change that went
    // unnoticed). For tests; the game plays the same with it.
    bool verifySkips = false;
    int skipChecks = 0;
    int skipMismatches = 0;
    // Pieces with pieces left and right, plus pieces with pieces above and below; logged
    // with the level.
    int debugSanSuiCoef();

    // Every automatic play has this many moves; a win counts toward nWin when the moves it
    // used (capped at 99) do not exceed the level's own allowance.
    static constexpr int AI_START_MOVES = 100;
    // The frame of the automatic plays: the game's own 60 frames a second, so that its idle
    // thresholds pass exactly as in a player's game.
    static constexpr float AI_FRAME = 1.0f / 60;

    // --- zergs ---
    // The walk grid: 1 on a jelly, on a piece zergs cannot walk on (every piece counts as
    // walkable when relaxed), and on an empty cell outside the board; else 0. Only while
    // playing.
    void updateMazeData(std::vector<unsigned char>& grid, bool relaxed);
    // One zerg's step toward the nearest door: straight along a free row or column, else
    // along the shortest path (the earlier door among equals); through blockers only by
    // the relaxed search and its detour.
    void updateZergPos(MosaroSprite* zerg, bool relaxed);
    // A step around the blocker toward the first door; false when there is none.
    bool getNextZergPos(MosaroSprite* zerg, const GRID& blocker, GRID& next);
    // Moves the zerg into the cell: into a door (the level is lost), exchanging places with
    // a piece, or into an empty cell.
    void swapZergPosSprite(MosaroSprite* zerg, const GRID& cell);
    // --- the boss ---
    // Keeps the boss, places it in the middle of the board (z-order 1024).
    void addBossSprite(BossSprite* sprite);
    // The boss freezes fish: busy for 1.5 s; nothing without a boss.
    void bossAttack(int count, bool ultimate);
    BossSprite* getBossSprite() const;
    // Takes a piece off the board without counting it: out of the matrix (when it still
    // holds it), out of every piece list and queue, and out of its parent.
    void takeOffBoard(MosaroSprite* piece);
    // The flight curve from a piece to a point: first control point 300 points beside the
    // piece (right of it beyond the middle column), the rest at the point.
    eng::BezierConfig flightCurve(const MosaroSprite* piece, const eng::Vec2& to) const;

    // --- the level ---
    eng::RefPtr<MosaroMap> mosaroMap;
    int levelId = 0;
    int rows = 0;
    int columns = 0;
    int restMove = 0;
    int initialMoves = 0;
    int gameState = STATE_PLAYING;
    int score = 0;
    TypeCounts collected;
    std::map<std::string, PieceList> pendingCollect;

    // --- the board, one entry per cell ---
    // (Cells note each change of occupant in the board revision: see BoardCell.)
    std::vector<PieceCell> pieces;
    std::vector<BoardCell<JellySprite>> jellies;
    std::vector<eng::RefPtr<MagicTerrainSprite>> terrains;
    std::vector<unsigned char> maze;  // 1 where the cell is not part of the board

    // --- nodes ---
    eng::RefPtr<BoardNode> boardNode;
    eng::RefPtr<eng::Node> effectNode;
    eng::RefPtr<eng::Node> itemEffectNode;
    eng::RefPtr<eng::Scale9Sprite> hintMarker;
    eng::RefPtr<TargetLayer> targetLayer;  // the target HUD
    eng::RefPtr<ItemLayer> itemLayer;    // the item bar

    // --- touches, hints, timers ---
    PieceRef selected;
    PieceRef swapTarget;
    PieceRef hintA;
    PieceRef hintB;
    bool hintReady = false;
    float idleTime = 0;
    float levelTime = 0;
    float deadCheckTime = 0;
    bool busy = false;
    bool touchActive = false;
    bool levelCompleteShown = false;
    std::string composeType;
    std::string composeBaseType;

    // --- pieces of each kind and the queues of the after-move actions ---
    PieceList zergs;
    PieceList doors;
    PieceList fishTanks;
    PieceList eatPropMonsters;
    PieceList bombs;
    std::deque<PieceRef> fullFishTanks;
    std::deque<PieceRef> explodedBombs;
    std::vector<ZERGPOSPARAM> zergPositions;
    bool eatPropPending = false;
    bool bombsPending = false;
    bool zergsPending = false;
    bool bossPending = false;
    bool zergRefreshPending = false;
    bool zergAtDoor = false;
    bool won = false;
    bool bonusStarted = false;
    eng::RefPtr<eng::Node> boss;
    bool hasBoss = false;
    bool guideActive = false;
    int guideMoves = 0;
    int guideStep = 1;
    eng::RefPtr<IntroLayer> introLayer;  // the open tutorial overlay
    bool shuffling = false;
    int deadBoardCount = 0;
    int composeCount = 0;
    int bombZeroCount = 0;
    std::string bombZeroType;
    std::vector<Across> dropClaims;
    PieceList bombStepList;
    std::vector<unsigned char> pathMaze;  // the zergs' walk grid, 0 free
    astar::AMap pathMap;                  // the path finder's view of pathMaze
    std::unique_ptr<astar::ZergPathFinder> pathFinder;
    std::vector<astar::Grid> zergPath;    // the path list the finder fills
    GRID guideCells[2];

    // --- the automatic player ---
    std::map<int, AIParamInfo> aiParams;  // statistics by level
    int aiPlays = 1000;                   // plays per series
    int aiAllowance = 0;                  // the moves the level grants
    // Told after every finished play of a series, with the level's record.
    std::function<void(const AIParamInfo&)> aiPlayFinished;

    // The target pieces gathered by this frame's removals, by type: ordinary removals
    // (value 1) and pieces carried away by a prop effect (value 2).
    std::map<std::string, PieceList> frameTargets;
    std::map<std::string, PieceList> frameTargets2;

    // Pieces taken off the board, made again for refills and new plays.
    PiecePool& getPiecePool() { return m_piecePool; }
    // The piece of a new board's cell, as PiecePool::node makes it: one of the previous
    // board's pieces of the type that stayed on the board node for the new board (made again
    // where it stands, see resetGameLayerInfo) when there is one, else one from the pool.
    MosaroSprite* startPiece(const MOSAROELEMENT& element, int row, int column, int bombTime,
                             ROWCOLPROPTYPE propType);
    // The previous board's pieces the new board did not take leave the board node.
    void releaseUnusedStartPieces();

    GameLayerUtil* getUtil() const { return m_util.get(); }
    GameLayerUseProp* getUseProp() const { return m_useProp.get(); }
    GameLayerEffect* getEffect() const { return m_effect.get(); }
    GameLayerAI* getAI() const { return m_ai.get(); }

protected:
    GameLayer();

private:
    void clearLevelState();
    // The moves and allowance of a new automatic play.
    void beginAIPlay();
    // Rows, columns and moves from the map, fresh cell arrays, the board filled.
    void fillBoard();
    // The frame's phases; each returns false when the frame ends there.
    bool runEnding();
    bool runItemBarAndTimers(float dt);
    void runRemovals();
    void runStableBoard(float dt);
    void runIdleSteps();
    // The first idle time at or above `idle` with which runIdleSteps, the bonus phase or the
    // automatic player compares the idle time to some effect on the board as it stands (a
    // step whose flag or queue is empty has none); infinity past the last. A board that only
    // counts time goes on doing so until its idle time reaches it.
    float nextIdleThreshold(float idle) const;
    // The boss's parts of the frame loop.
    bool isBossUnstable() const;
    bool isBossDead() const;
    void updateBossFrame();
    void updateBossParam();
    void playBossIdleAnimation();
    // The HUD, the item bar and the player's records.
    void createTargetLayer();
    void createItemLayer();
    void updateItemLayer();
    void resetTargetLayer();
    void showBossFullHealth();
    int maxPlayLevel() const;
    void recordLevelStart();
    // A layout shown for a while at z-order 5 (banners).
    void showBanner(const char* layout, float seconds);
    // Touch lift: an armed item, or a tapped special.
    bool useArmedItem();
    void fireTappedSpecial();
    // Until the in-level pop-ups are built: the out-of-moves offer (GameLayerLevelEnd.cpp).
    void openOutOfMovesDialog();
    // The item bar's pre-selected item (0..3), -1 for none.
    int armedItemIndex() const;
    void cancelItemHighlights();
    // A collected piece hits the boss: one hit point off at once and the HUD's bar (the hurt
    // animation plays when the piece arrives).
    void hurtBossByCollection();
    // The point a collected piece of the type flies to, in the board node's space.
    eng::Vec2 collectTargetPoint(const std::string& type) const;
    // A piece becomes stable after a delay.
    void stableAfter(MosaroSprite* piece, float seconds);
    void removeFromList(PieceList& list, const MosaroSprite* piece) {
        if (!list.empty()) removeFromFilledList(list, piece);  // most lists of a board are empty
    }
    void removeFromFilledList(PieceList& list, const MosaroSprite* piece);

    PiecePool m_piecePool;
    // The previous board's pieces waiting on the board node for a cell of the new board, by
    // type (a board has a handful of types); empty outside resetGameLayerInfo.
    std::vector<std::pair<std::string, PieceList>> m_startPieces;
    std::unique_ptr<GameLayerEffect> m_effect;
    std::unique_ptr<GameLayerUseProp> m_useProp;
    std::unique_ptr<GameLayerUtil> m_util;
    std::unique_ptr<GameLayerAI> m_ai;
    bool aiMode = false;
    // Automatic actions in a row that made no swap, and frames of the current play: a play
    // that can neither move nor end is counted as lost instead of running for ever.
    int m_aiActionsWithoutSwap = 0;
    int64_t m_aiPlayFrames = 0;

    // Scratch lists of the per-frame rules, kept so that a still frame allocates nothing.
    std::vector<MosaroSprite*> m_scanChain;
    // The swap's chains: the moved piece across and down, then its partner's.
    std::vector<MosaroSprite*> m_swapChains[4];
    // What the line scan reads of each cell (the piece, its type, bits, mark and cell).
    struct ScanCell {
        const MosaroSprite* piece = nullptr;
        int typeId = -1;
        int32_t attributes = 0;
        bool needRemove = false;
        int row = 0, column = 0;
        bool operator==(const ScanCell& o) const {
            return piece == o.piece && typeId == o.typeId && attributes == o.attributes &&
                   needRemove == o.needRemove && row == o.row && column == o.column;
        }
    };
    // The board as the last scan that found no line saw it, kept while verifySkips is set:
    // a scan skipped on the same generation finds the same cells.
    std::vector<ScanCell> m_quietScan;
    // The cells generation when the line scan last found no line (0 for none).
    uint64_t m_quietScanGeneration = 0;
    // The generations' state: the numbers, the revisions they saw and the cells as they were.
    void refreshGenerations();
    uint64_t m_cellsGeneration = 1;
    uint64_t m_boardGeneration = 1;
    uint64_t m_cellsRevisionSeen = 0;
    uint64_t m_busyRevisionSeen = 0;
    size_t m_cellCountSeen = 0;            // pieces' and jellies' cells
    std::vector<const void*> m_cellsSeen;  // with verifySkips: the pieces' cells, then the jellies'
    CellsSummary m_cellsSummary;
    // The game layers made and not yet destroyed: the only holders of board cells.
    static inline int s_boardsAlive = 0;
    // Reads the cells for a marked piece or jelly (lookMarked) and a busy piece (lookBusy);
    // what it does not look for it reports as absent.
    CellsSummary readCellsSummary(bool lookMarked, bool lookBusy) const;
    std::vector<ScanCell> m_scanNow;
    ScanCell scanCellAt(size_t i) const;
    // Reads the cells into m_scanNow and returns true, unless they are as m_quietScan holds
    // them (false).
    bool readScanCells();
    // The cells that lie in three neighbours across (m_lineAcross) or down (m_lineDown) that
    // could be of one kind, one bit per cell; every cell of both when the board does not fit
    // the masks or a piece does not know its own cell (m_lineEverywhere). Returns false when
    // no cell does: the board holds no line.
    bool markLineCandidates();
    using CellMask = unsigned __int128;
    static constexpr size_t MASK_CELLS = 128;
    CellMask m_lineAcross = 0;
    CellMask m_lineDown = 0;
    bool m_lineEverywhere = false;
    // The masks the threes are found on, kept from one scan to the next and brought up to
    // date in the cells that changed since (syncLineMasks): the cells holding a piece, the
    // bombs, and the cells of each kind (a type that is no bomb). For each cell the piece the
    // masks hold (m_linePieces, side by side to be compared with the cells) and the kind it
    // counts for; pieces that do not know their own cell are counted (strangers).
    static constexpr int BOMB_KIND = -1;
    struct LineSlot {
        int kind = BOMB_KIND;
        bool stranger = false;
    };
    std::vector<LineSlot> m_lineSlots;
    std::vector<const MosaroSprite*> m_linePieces;
    std::vector<CellMask> m_kindCells;
    std::vector<int> m_kindCounts;
    std::vector<int> m_kindOfType;  // by type number + 1: the kind, or -1 before it is seen
    CellMask m_presentCells = 0;
    CellMask m_bombCells = 0;
    int m_lineStrangers = 0;
    uint64_t m_lineRevision = 0;  // the board revision the masks are up to date with
    int m_lineRows = 0, m_lineColumns = 0;
    CellMask m_startAcross = 0;  // cells with two more columns to the right
    CellMask m_startDown = 0;    // cells with two more rows below
    void syncLineMasks();
    int lineKindOf(int typeId);
    // True when every cell of the board holds a piece: nothing can fall and nothing enters.
    bool isBoardFull() const;
    // The last gravity pass moved and made nothing, or found the board full, and the cells
    // are as it saw them (the line scan, which reads them first in every frame that runs the
    // pass, clears it when they change): the next pass has nothing to do either.
    bool m_quietGravity = false;
    bool m_quietGravityFull = false;  // and the board was full then
    PieceList m_joinedTargets;
    std::vector<eng::FiniteTimeAction*> m_dropSteps;
    std::vector<eng::MoveAlong::Leg> m_dropLegs;  // the legs of a fall with more than drop keeps on its stack
    // The types the refill has drawn from the map's tables, found by the address of the name
    // the table gave (a table lives, unchanged, as long as its map; cleared with the level):
    // the name's interned number and its kind bits, so a new piece asks neither again.
    struct DrawnType {
        const std::string* name;
        int typeId;
        int32_t bits;
    };
    std::vector<DrawnType> m_drawnTypes;
    const DrawnType& drawnTypeOf(const std::string& type);
};
