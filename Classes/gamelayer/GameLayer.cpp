#include "gamelayer/GameLayer.h"

#include "BoardNode.h"
#include "BossSprite.h"
#include "JellySprite.h"
#include "MagicTerrainSprite.h"
#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "data/GuideInfoLoader.h"
#include "data/ParamInfoLoader.h"
#include "database/DBHandler.h"
#include "gamelayer/CollectFlight.h"
#include "gamelayer/GameLayerAI.h"
#include "gamelayer/GameLayerEffect.h"
#include "gamelayer/GameLayerUseProp.h"
#include "gamelayer/GameLayerUtil.h"
#include "scene/ItemLayer.h"
#include "scene/LevelTargetPopLayer.h"
#include "scene/TargetLayer.h"
#include "platform/AudioHelper.h"
#include "scene/IntroLayer.h"
#include "platform/BackButtonHandler.h"
#include "utils/GameUtil.h"

#include "action/Actions.h"
#include "base/Log.h"
#include "director/Director.h"
#include "input/Touch.h"
#include "input/TouchDispatcher.h"
#include "scene/Scale9Sprite.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

// Set by init to the higher of the level played and the highest playable level; an automatic play
// sets just its own level.
int g_nLevel = 1;

namespace {
// Cell size in board units, before BOARD_SCALE; the 64 in the position formulas is half of it. On
// screen a cell measures 128 * 0.6 = 76.8 points.
constexpr float CELL_SIZE = 128.0f;
constexpr float BOARD_SCALE = 0.6f;
constexpr const char* LAYOUT_BACKGROUND = "newccb/ui/GameBG.ccbi";
constexpr const char* LAYOUT_LEVEL_COMPLETE = "newccb/ui/levelcomplete.ccbi";
constexpr const char* HINT_PICTURE = "select.png";
constexpr const char* LAYOUT_FIVE_MOVES_LEFT = "newccb/ui/5movesleft.ccbi";
constexpr const char* LAYOUT_NO_POSSIBLE_MOVE = "newccb/ui/NoPossMove.ccbi";
constexpr float DRAG_DISTANCE = 20.0f;      // a drag this long swaps
constexpr float TAP_DISTANCE = 100.0f;      // a lift further away neither taps nor uses an item
constexpr float SWAP_TIME = 0.15f;          // per cell of a swap
constexpr float DROP_TIME_PER_CELL = 0.07f;
constexpr float REMOVE_EFFECT_TIME = 0.3f;
constexpr float BUBBLE_FLIGHT_TIME = 0.6f;
constexpr float FLIGHT_SWING = 300.0f;      // sideways reach of a flight's first control point
// A tap of an item lesson counts this close (points) to the point the lesson waits for.
constexpr float GUIDE_TAP_TOLERANCE = 50.0f;

// How a collected type counts, by its name: a name at all (an unknown type counts nothing),
// a bomb (it only scores), a fish of a colour (it counts for "element0" as well).
enum CollectKind { COLLECT_NAMED = 1, COLLECT_BOMB = 2, COLLECT_FISH = 4 };
int collectKindOf(const std::string& name) {
    if (name.empty()) return 0;
    int kind = COLLECT_NAMED;
    if (name.find(TYPE_PREFIX_BOMB) != std::string::npos) kind |= COLLECT_BOMB;
    // "element0" itself is left out of the fish, because addCollection adds to "element0" once
    // more for each fish and would count such a piece twice.
    if (name.find(TYPE_PREFIX_ELEMENT) != std::string::npos && name != TYPE_ELEMENT0) kind |= COLLECT_FISH;
    return kind;
}
} // namespace

GameLayer::GameLayer() { ++s_boardsAlive; }

GameLayer::~GameLayer() { --s_boardsAlive; }

eng::Scene* GameLayer::scene(int level, bool plusFive) {
    GameLayer* layer = create(level, plusFive);
    if (!layer) return nullptr;
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layer);
    return scene;
}

GameLayer* GameLayer::create(int level, bool plusFive) {
    auto* layer = new GameLayer();
    // A layer that fails to initialise is deleted by hand, since autorelease takes charge of it
    // only after success.
    if (!layer->init(level, plusFive)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The order matters: the map gives the sizes of the cell arrays, and the arrays, nodes and helper
// objects all exist before mosaroMap->initGameLayer receives this layer. A false return, for a map
// or board node that cannot be made, lets create delete the layer.
bool GameLayer::init(int level, bool plusFive) {
    AudioHelper::getInstance().stopBackgroundMusic();
    AudioHelper::getInstance().playBackgroundMusic(sound::MUSIC_INGAME);
    if (!eng::Layer::init()) return false;
    clearLevelState();
    levelId = level;

    if (eng::Node* background = GameUtil::loadCCBNode(LAYOUT_BACKGROUND)) addChild(background, 0);

    g_nLevel = aiMode ? level : std::max(level, maxPlayLevel());

    char file[64];
    std::snprintf(file, sizeof file, "levels/level%d.tmx", level);
    mosaroMap = MosaroMap::create(file);
    if (!mosaroMap) {
        eng::log("GameLayer: level %d cannot be played (%s)", level, file);
        return false;
    }
    rows = mosaroMap->getRowCount();
    columns = mosaroMap->getColCount();
    // The five extra moves are part of initialMoves too, as that is copied from the sum.
    restMove = mosaroMap->getMoveCount() + (plusFive ? 5 : 0);
    initialMoves = restMove;
    gameState = STATE_PLAYING;

    const size_t cells = static_cast<size_t>(rows) * columns;
    pieces.assign(cells, nullptr);
    jellies.assign(cells, nullptr);
    terrains.assign(cells, nullptr);
    maze.assign(cells, 0);

    boardNode = BoardNode::create(mosaroMap.get());
    if (!boardNode) return false;
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    boardNode->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Rounded down to whole points, so that a visible size with an odd number of points does not
    // put the board on half a point.
    boardNode->setPosition(eng::Vec2(std::floor(visible.width / 2), std::floor(visible.height / 2)));
    boardNode->setScale(BOARD_SCALE);
    addChild(boardNode.get(), 2);

    createTargetLayer();

    effectNode = eng::Node::create();
    // These four settings are copied once. Whoever moves or scales boardNode later has to do the
    // same here, or pieces jump when collectTargetElements hands them from one node to the other.
    effectNode->setAnchorPoint(boardNode->getAnchorPoint());
    effectNode->setContentSize(boardNode->getContentSize());
    effectNode->setPosition(boardNode->getPosition());
    effectNode->setScale(BOARD_SCALE);
    addChild(effectNode.get(), 3);
    createItemLayer();
    itemEffectNode = eng::Node::create();
    // 60 points below the board's lower edge, the board being anchored at its middle: a content
    // height of 1000 gives 1000 * 0.5 * 0.6 + 60 = 360 points under the centre.
    itemEffectNode->setPosition(eng::Vec2(
        boardNode->getPositionX(),
        boardNode->getPositionY() - boardNode->getContentSize().height * 0.5f * BOARD_SCALE - 60));
    itemEffectNode->setScale(BOARD_SCALE);
    addChild(itemEffectNode.get(), 3);
    // The targets announced over the board; it holds every touch until its animation ends.
    if (LevelTargetPopLayer* announcement = LevelTargetPopLayer::node(this)) addChild(announcement, 100);

    // The stretching middle of the picture is 2 by 2, so the marker can cover one cell here and
    // two cells in ShowTipInfo without distorting its corners.
    hintMarker = eng::Scale9Sprite::create(HINT_PICTURE, eng::Rect(40, 40, 2, 2));
    if (hintMarker) {
        hintMarker->setPreferredSize(eng::Size(CELL_SIZE, CELL_SIZE));
        hintMarker->setVisible(false);
        hintMarker->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::ScaleTo::create(0.5f, 1.1f), eng::ScaleTo::create(0.5f, 1.0f)})));
        boardNode->addChild(hintMarker.get(), 2);
    }

    composeType.clear();
    composeBaseType.clear();
    m_effect = std::make_unique<GameLayerEffect>(this);
    m_useProp = std::make_unique<GameLayerUseProp>(this);
    m_util = std::make_unique<GameLayerUtil>(this);
    m_ai = std::make_unique<GameLayerAI>(this);
    mosaroMap->initGameLayer(this);

    guideMoves = ParamInfoLoader::getInstance().getGuideMoves(level);
    // The tutorial runs for a level that has guide moves and lies at or above the highest playable
    // one, so a replay of an earlier level goes without it.
    guideActive = !aiMode && guideMoves > 0 && level >= maxPlayLevel();
    if (isBossLevel()) showBossFullHealth();

    // Automatic plays take no input and store nothing for the player.
    if (!aiMode) setTouchEnabled(true);
    scheduleUpdate();
    if (!aiMode) recordLevelStart();
    showFlashScreen();
    if (!aiMode) BackButtonHandler::m_instance.setCurrentListener(this);
    return true;
}

void GameLayer::clearLevelState() {
    m_drawnTypes.clear();
    score = 0;
    collected.clear();
    pendingCollect.clear();
    selected = swapTarget = hintA = hintB = nullptr;
    hintReady = false;
    idleTime = levelTime = deadCheckTime = 0;
    busy = touchActive = levelCompleteShown = false;
    composeType.clear();
    composeBaseType.clear();
    zergs.clear();
    doors.clear();
    fishTanks.clear();
    eatPropMonsters.clear();
    bombs.clear();
    fullFishTanks.clear();
    explodedBombs.clear();
    zergPositions.clear();
    eatPropPending = bombsPending = zergsPending = bossPending = zergRefreshPending = false;
    zergAtDoor = won = bonusStarted = false;
    boss = nullptr;
    hasBoss = false;
    guideStep = 1;
    introLayer = nullptr;
    shuffling = false;
    deadBoardCount = composeCount = bombZeroCount = 0;
    bombZeroType.clear();
    dropClaims.clear();
    bombStepList.clear();
    frameTargets.clear();
    frameTargets2.clear();
}

void GameLayer::resetGameLayerInfo() {
    // The old board leaves the node tree, so a reset level never piles up pieces. Its pieces
    // that nothing else holds once the level's lists are cleared stay on the board node
    // instead, each to be made again where it stands for a cell of the new board that draws
    // its type (startPiece): leaving and entering the node tree would cost more than the
    // rest of a new board. The others, and the pieces the new board does not take, leave
    // for the pool.
    std::vector<PieceRef> oldPieces;
    if (boardNode) {
        // Each child asked once what it is.
        std::vector<eng::RefPtr<eng::Node>> others;
        for (const auto& child : boardNode->getChildren()) {
            eng::Node* node = child.get();
            if (auto* piece = dynamic_cast<MosaroSprite*>(node))
                oldPieces.emplace_back(piece);
            else if (dynamic_cast<JellySprite*>(node) || dynamic_cast<MagicTerrainSprite*>(node) ||
                     (boss && node == boss.get()))
                others.emplace_back(node);
        }
        for (const auto& node : others) node->removeFromParent();
    }
    if (effectNode) effectNode->removeAllChildren();
    if (hintMarker) hintMarker->setVisible(false);

    clearLevelState();
    gameState = STATE_PLAYING;
    rows = mosaroMap->getRowCount();
    columns = mosaroMap->getColCount();
    restMove = mosaroMap->getMoveCount();
    initialMoves = restMove;
    const size_t cells = static_cast<size_t>(rows) * columns;
    pieces.assign(cells, nullptr);
    jellies.assign(cells, nullptr);
    terrains.assign(cells, nullptr);
    maze.assign(cells, 0);

    m_startPieces.clear();
    for (PieceRef& piece : oldPieces) {
        // Its actions and schedules end as they would on leaving the tree with cleanup.
        piece->cleanup();
        // Held by the board node and oldPieces alone, and made again the pool's way.
        if (piece->getReferenceCount() == 2 && piece->canRemake()) {
            const std::string& type = piece->getType();
            auto bucket = std::find_if(m_startPieces.begin(), m_startPieces.end(),
                                       [&type](const auto& entry) { return entry.first == type; });
            if (bucket == m_startPieces.end()) bucket = m_startPieces.insert(m_startPieces.end(), {type, {}});
            bucket->second.push_back(std::move(piece));
            continue;
        }
        piece->removeFromParent();
        m_piecePool.give(piece.get());
    }
    oldPieces.clear();
    mosaroMap->initGameLayer(this);
    releaseUnusedStartPieces();
    resetTargetLayer();
}

MosaroSprite* GameLayer::startPiece(const MOSAROELEMENT& element, int row, int column, int bombTime,
                                    ROWCOLPROPTYPE propType) {
    for (auto& bucket : m_startPieces) {
        if (bucket.first != element.type) continue;
        if (bucket.second.empty()) break;
        // Its parent, the board node, keeps it; the new board's fill leaves it where it is.
        MosaroSprite* piece = bucket.second.back().get();
        bucket.second.pop_back();
        piece->remake(element, row, column, propType);
        return piece;
    }
    return m_piecePool.node(element, row, column, bombTime, propType);
}

void GameLayer::releaseUnusedStartPieces() {
    for (auto& bucket : m_startPieces) {
        for (PieceRef& piece : bucket.second) {
            piece->removeFromParent();
            m_piecePool.give(piece.get());
        }
    }
    m_startPieces.clear();
}

bool GameLayer::isBossLevel() const { return GameLayerUtil::isBossLevel(levelId); }

MosaroSprite* GameLayer::pieceAt(int row, int column) const {
    return isInBoard(row, column) ? pieces[cellIndex(row, column)].get() : nullptr;
}

// True when no piece waiting in pendingCollect is still moving; an empty map gives true as well.
// runItemBarAndTimers starts each frame's busy flag from it, and runStableBoard asks it before
// collecting the waiting pieces.
bool GameLayer::isCollect2Enable() const {
    for (const auto& group : pendingCollect)
        for (const PieceRef& piece : group.second)
            if (piece && piece->getUnStableFlag()) return false;
    return true;
}

// ---- touches ----

void GameLayer::registerWithTouchDispatcher() {
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, 1, false);
}

bool GameLayer::onTouchBegan(eng::Touch* touch) {
    touchActive = !busy && idleTime >= 0.2f && gameState == STATE_PLAYING && !shuffling;
    if (!touchActive) return true;
    selected = nullptr;
    swapTarget = nullptr;
    const eng::Vec2 point = boardNode->convertToNodeSpace(touch->getLocation());
    const int row = rows - static_cast<int>(std::floor(point.y / CELL_SIZE)) - 1;
    const int column = static_cast<int>(std::floor(point.x / CELL_SIZE));
    // An open tutorial step decides first: its item lessons wait for taps off the board.
    if (introLayer && applyGuideTouchRules(touch->getLocation(), row, column) != GUIDE_TOUCH_NORMAL) {
        touchActive = false;  // nor does its lift act
        return true;
    }
    if (point.x < 0 || point.y < 0) return true;
    if (!isInBoard(row, column)) return true;
    selected = pieces[cellIndex(row, column)].get();
    if (selected) selected->playIdleAnimate(true);
    return true;
}

void GameLayer::onBackButtonPressedCallback() {
    if (itemLayer) itemLayer->onSettingBtnClicked(nullptr);
}

// ---- the frame ----

void GameLayer::update(float dt) {
    // Each step leaves something for the next, so the order is fixed: the timers step resets busy,
    // the removals raise it and fill the frame's target lists, the collection empties those lists,
    // and the stable-board step acts on the final value of busy.
    if (!runEnding()) return;
    if (!runItemBarAndTimers(dt)) return;
    runRemovals();
    collectFrameTargets();
    runStableBoard(dt);
}

// Turns STATE_ENDING into STATE_ENDED at once, so the closing work happens a single time. False
// stops the frame; in later frames the state test in runItemBarAndTimers does that.
bool GameLayer::runEnding() {
    if (gameState != STATE_ENDING) return true;
    gameState = STATE_ENDED;
    if (aiMode) return false;  // AILoop counts the play
    // A beaten boss first rises out of view for 1.25 seconds, and gameOver waits for the end of
    // that movement.
    if (hasBoss && won && boss) {
        boss->runAction(eng::Sequence::create({eng::MoveBy::create(1.25f, eng::Vec2(0, 1000)),
                                               eng::CallFunc::create([this] { gameOver(); })}));
    } else {
        gameOver();
    }
    return false;
}

bool GameLayer::runItemBarAndTimers(float dt) {
    updateItemLayer();
    if (gameState != STATE_PLAYING && gameState != STATE_BONUS) return false;
    levelTime += dt;
    deadCheckTime += dt;
    // At this point busy speaks for the doubled targets in pendingCollect alone; runRemovals adds
    // the boss and the pieces in the cells.
    busy = !isCollect2Enable();
    return true;
}

void GameLayer::refreshGenerations() {
    // Every change of a cell's occupant, and of what a pass reads of a piece or jelly, is
    // noted in the board revision where it is made; a change of the arrays' sizes is the
    // one left to see here.
    const size_t cells = pieces.size(), cellCount = cells + jellies.size();
    const uint64_t cellsRevision = BoardRevision::cells(), busyRevision = BoardRevision::busy();
    const bool changed = cellsRevision != m_cellsRevisionSeen || cellCount != m_cellCountSeen;
    if (changed) {
        ++m_cellsGeneration;
        ++m_boardGeneration;
        m_cellsRevisionSeen = cellsRevision;
        m_busyRevisionSeen = busyRevision;
        m_cellCountSeen = cellCount;
    } else if (busyRevision != m_busyRevisionSeen) {
        ++m_boardGeneration;
        m_busyRevisionSeen = busyRevision;
    }
    if (!verifySkips) return;
    // The cells as the last look saw them: the same generation finds the same occupants.
    static_assert(sizeof(BoardCell<MosaroSprite>) == sizeof(const void*) &&
                      sizeof(BoardCell<JellySprite>) == sizeof(const void*),
                  "a cell holds nothing but its pointer");
    const bool sized = m_cellsSeen.size() == cellCount;
    if (!changed) {
        ++skipChecks;
        const bool same =
            sized && (cells == 0 || std::memcmp(m_cellsSeen.data(), pieces.data(), cells * sizeof(const void*)) == 0) &&
            (jellies.empty() ||
             std::memcmp(m_cellsSeen.data() + cells, jellies.data(), jellies.size() * sizeof(const void*)) == 0);
        if (!same) ++skipMismatches;
    }
    m_cellsSeen.resize(cellCount);
    if (cells > 0) std::memcpy(m_cellsSeen.data(), pieces.data(), cells * sizeof(const void*));
    if (!jellies.empty()) std::memcpy(m_cellsSeen.data() + cells, jellies.data(), jellies.size() * sizeof(const void*));
}

uint64_t GameLayer::cellsGeneration() {
    refreshGenerations();
    return m_cellsGeneration;
}

uint64_t GameLayer::boardGeneration() {
    refreshGenerations();
    return m_boardGeneration;
}

GameLayer::CellsSummary GameLayer::readCellsSummary(bool lookMarked, bool lookBusy) const {
    // The walk stops once it found what it looks for; a mark or busy flag it does not look
    // for is known to be held by no cell.
    CellsSummary summary;
    bool marked = !lookMarked, unstable = !lookBusy;
    for (const PieceCell& cell : pieces) {
        if (marked && unstable) break;
        if (const MosaroSprite* piece = cell.get()) {
            marked |= piece->getIsNeedRemove();
            unstable |= piece->getUnStableFlag();
        }
    }
    if (!marked && BoardRevision::jellyCells() > 0)
        for (const BoardCell<JellySprite>& cell : jellies)
            if (const JellySprite* jelly = cell.get()) marked |= jelly->getIsNeedRemove();
    summary.marked = lookMarked && marked;
    summary.busy = lookBusy && unstable;
    return summary;
}

uint64_t GameLayer::cellsHash() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const PieceCell& cell : pieces) {
        const MosaroSprite* piece = cell.get();
        mix(reinterpret_cast<uintptr_t>(piece));
        if (piece) mix((piece->getIsNeedRemove() ? 1u : 0u) | (piece->getUnStableFlag() ? 2u : 0u));
    }
    for (size_t i = 0; i < jellies.size(); ++i)
        if (const JellySprite* jelly = jellies[i].get()) {
            mix(i);
            mix(reinterpret_cast<uintptr_t>(jelly));
            mix(jelly->getIsNeedRemove() ? 1u : 0u);
        }
    return h;
}

const GameLayer::CellsSummary& GameLayer::cellsSummary() {
    const uint64_t generation = boardGeneration();
    if (generation != m_cellsSummary.generation) {
        // No cell of any board holds a marked or busy piece or a marked jelly: nothing to read.
        // The counts of a board alone are its own; otherwise the cells are read for what some
        // cell may hold.
        const bool mayMark = BoardRevision::markedCells() != 0, mayBusy = BoardRevision::busyCells() != 0;
        if (!mayMark && !mayBusy) {
            m_cellsSummary = CellsSummary();
        } else if (s_boardsAlive == 1) {
            m_cellsSummary.marked = mayMark;
            m_cellsSummary.busy = mayBusy;
        } else {
            m_cellsSummary = readCellsSummary(mayMark, mayBusy);
        }
        m_cellsSummary.generation = generation;
    }
    if (verifySkips) {
        ++skipChecks;
        const CellsSummary now = readCellsSummary(true, true);
        if (now.marked != m_cellsSummary.marked || now.busy != m_cellsSummary.busy) ++skipMismatches;
    }
    return m_cellsSummary;
}

void GameLayer::runRemovals() {
    frameTargets.clear();
    frameTargets2.clear();
    const size_t cells = pieces.size();
    if (cells > 0 && isBossUnstable()) busy = true;
    // Most frames have nothing marked: the look at the cells (shared with the automatic
    // player's still-frame test, and read once per change of the board) tells whether a
    // piece is busy, and the pass ends there.
    const CellsSummary& summary = cellsSummary();
    if (summary.busy) busy = true;
    if (!summary.marked) return;
    // Without a jelly on any board nothing changes before the first piece is taken: a busy
    // piece met before it made the board busy through the summary already, and after it the
    // board is busy anyway.
    const bool withJellies = BoardRevision::jellyCells() > 0;
    for (size_t i = 0; i < cells; ++i) {
        MosaroSprite* piece = nullptr;
        if (withJellies) {
            JellySprite* jelly = jellies[i].get();
            if (jelly && jelly->getIsNeedRemove()) {
                m_effect->showJellyBreakEffect(jelly->getRow(), jelly->getColumn());
                removeJellySprite(jelly);
            }
            piece = pieces[i].get();
            if (!piece) continue;
            if (piece->getUnStableFlag()) busy = true;
        } else {
            // On to the next marked piece, in a walk that only reads.
            const PieceCell* const cell = pieces.data();
            for (; i < cells; ++i) {
                piece = cell[i].get();
                if (piece && piece->getIsNeedRemove()) break;
            }
            if (i == cells) break;
        }
        if (!piece->getIsNeedRemove()) continue;
        // A bubble-covered bomb whose count ran out keeps its mark: the next frame, with the
        // bubble gone, sends it to the exploded queue.
        const bool keepMark = (piece->getAttributes() & FLAG_BUBBLE) && piece->isBomb() && piece->isFull();
        PieceRef hold(piece);
        removeMarkedSprite(piece);
        if (!keepMark) piece->setIsNeedRemove(false);
        busy = true;
        // No cell holds a marked piece or jelly any more: the rest of the pass could only
        // find busy pieces, and the board is busy already.
        if (BoardRevision::markedCells() == 0) break;
    }
}

// Does nothing but reset the idle clock and hide the hint while the board is busy. On a still
// board the order is: collect doubled targets that have landed, mark lines, let pieces fall. If
// any of that made the board busy, the frame ends before idle time is added.
void GameLayer::runStableBoard(float dt) {
    if (busy) {
        idleTime = 0;
        if (hintMarker) hintMarker->setVisible(false);
        touchActive = false;
        hintReady = false;
        return;
    }
    // The groups are swapped into a local map, so pendingCollect is already empty when the first
    // one is collected and no group can be taken twice.
    if (isCollect2Enable() && !pendingCollect.empty()) {
        std::map<std::string, PieceList> landed;
        landed.swap(pendingCollect);
        for (const auto& group : landed) collectTargetElements(group.second);
    }
    scanAndMarkMatches();
    // Nothing falls while exploded bombs are waiting. runIdleSteps sets them off one by one, each
    // after 0.25 seconds of stillness, and the gaps close after the last.
    if (explodedBombs.empty()) runGravityPass();
    if (busy) return;
    idleTime += dt;
    runIdleSteps();
}

// Each step waits for its own length of stillness, and several set idleTime back to 0, which
// pushes the later steps into following frames, so that one event is seen after another.
// nextIdleThreshold lists the same times, so a threshold changed here has to change there too.
void GameLayer::runIdleSteps() {
    if (zergAtDoor) gameState = STATE_ENDING;
    const bool finished = m_util->isTargetFinished();

    // With no moves left, 0.2 seconds of stillness end the level whatever the result; won is set
    // here if the targets are complete.
    if (restMove == 0 && idleTime >= 0.2f) {
        if (finished) {
            AudioHelper::getInstance().playSoundEffect(sound::ACHIEVE_TARGET);
            won = true;
        }
        gameState = STATE_ENDING;
    }
    // The targets are complete with moves to spare: the level is won from here on, and the bonus
    // state deals with the remaining moves.
    if (restMove > 0 && finished && idleTime >= 0.5f && gameState == STATE_PLAYING) {
        won = true;
        gameState = STATE_BONUS;
        AudioHelper::getInstance().playSoundEffect(sound::ACHIEVE_TARGET);
        showBanner(LAYOUT_LEVEL_COMPLETE, 3.0f);
        idleTime = 0;
        levelCompleteShown = true;
    }
    // The first pass waits 2 seconds behind the banner, counted from the idleTime = 0 above; after
    // that levelCompleteShown is false and later still frames come straight in. restMoveToRowProp
    // gets its turn when useAutoProp has returned false, moves are left and the board has been
    // still for over half a second.
    if (gameState == STATE_BONUS && (!levelCompleteShown || idleTime >= 2.0f)) {
        levelCompleteShown = false;
        if (!useAutoProp() && restMove > 0 && !busy && idleTime > 0.5f) {
            bonusStarted = true;
            restMoveToRowProp();
        }
    }

    if (gameState == STATE_PLAYING) {
        // Idle animations draw from the game's generator depending on what each view is
        // playing; automatic plays show nothing, and skip them so that their outcome does
        // not depend on how long animations take.
        if (!aiMode) {
            for (const PieceRef& piece : pieces)
                if (piece) piece->playIdleAnimate(false);
            playBossIdleAnimation();
        }
        // Two clocks are needed: deadCheckTime runs on through busy frames and spaces the checks
        // by more than 1.5 seconds, while idleTime makes sure the board has settled. The tutorial
        // and a running shuffle suspend the check.
        if (deadCheckTime > 1.5f && idleTime > 1.0f && !guideActive && !shuffling) {
            deadCheckTime = 0;
            runDeadBoardCheck();
            if (gameState == STATE_ENDING) return;  // a jammed boss level is lost at once
        }
        // hintReady comes from the last dead-board check and is cleared as soon as the board gets
        // busy, so the marker does not point at a swap found on an earlier arrangement.
        if (idleTime > 2.0f && hintMarker && !hintMarker->isVisible() && levelTime > 10.0f && hintReady)
            ShowTipInfo();
    }

    if (guideActive && !finished && !introLayer && levelTime > 3.0f && idleTime > 0.5f) {
        // A step whose layout cannot be loaded ends the tutorial for this level, which also spares
        // a new attempt in each still frame.
        if (openNextGuideStep()) {
            idleTime = 0;
        } else {
            guideActive = false;
            eng::log("getGuideFile -- error!");
        }
    }

    if (eatPropPending) updateEatPropMonsters();
    checkMagicTerrainBombs();
    if (bombsPending && idleTime > 0.1f) {
        updateBombs();
        bombsPending = false;
        idleTime = 0;
        // dropNewElement notes the bombs that enter here; the list starts empty again for the next
        // move.
        bombStepList.clear();
    }
    if (hasBoss) {
        updateBossFrame();
        // Asked before the boss's step for this move, so updateBossParam is not called for a boss
        // that is already dead.
        if (isBossDead()) {
            won = true;
            gameState = STATE_ENDING;
        } else if (bossPending && idleTime > 0.2f) {
            updateBossParam();
            bossPending = false;
            idleTime = 0;
        }
    }
    // If the bombs or the boss have just acted, idleTime is 0 again, and the zergs wait for
    // another 0.1 seconds of stillness.
    if (zergsPending && idleTime >= 0.1f) {
        if (!zergs.empty()) updateZergPos();
        zergsPending = false;
    }
    updateZergEnd();
    if (zergRefreshPending) {
        updateZergRefreshParam();
        zergRefreshPending = false;
    }
    if (idleTime >= 0.8f && !fullFishTanks.empty()) {
        // The reference is copied before pop_front drops the queue's own, so the tank stays alive
        // through the call. One tank is emptied per frame.
        PieceRef tank = fullFishTanks.front();
        fullFishTanks.pop_front();
        m_useProp->useMiniFishTank(tank.get());
    }
    if (idleTime >= 0.25f && !explodedBombs.empty()) {
        PieceRef bomb = explodedBombs.front();
        explodedBombs.pop_front();
        bombs.erase(std::remove(bombs.begin(), bombs.end(), bomb), bombs.end());
        // Raised before the bomb goes off, because removeMosaroSprite works out the bomb's penalty
        // from this count and expects 1 for the first bomb.
        ++bombZeroCount;
        m_useProp->useBombZero(bomb.get());
        idleTime = 0;
    }
}

// Finds the smallest listed time that is not below idle, or infinity when idle is past 2.0. A step
// that cannot act is listed as -1, which no idle time of 0 or more can select. With idle 0.3 and
// no bomb or tank waiting, the answer is 0.5.
float GameLayer::nextIdleThreshold(float idle) const {
    // The times of the steps above, each where it can act at all; 1.5 is where the dead-board
    // check of a board idle for more than 1.0 meets its own timer at the earliest.
    const float times[] = {zergsPending || bombsPending ? 0.1f : -1.0f,
                           0.2f,
                           explodedBombs.empty() ? -1.0f : 0.25f,
                           0.5f,
                           fullFishTanks.empty() ? -1.0f : 0.8f,
                           1.0f,
                           1.5f,
                           2.0f};
    float next = std::numeric_limits<float>::infinity();
    for (float time : times)
        if (time >= idle && time < next) next = time;
    return next;
}

int GameLayer::maxPlayLevel() const { return DBHandler::m_instance.getMaxPlayLevel(); }

void GameLayer::recordLevelStart() {
    DBHandler::m_instance.addTotalStartNum();
    FLURRYPARAM event;
    event.levelId = levelId;
    event.failNum = DBHandler::m_instance.getLevelFailNum(levelId);
    event.maxLevel = maxPlayLevel() - 1;
    GameLayerUtil::setFlurryInfo("start_level_any", event);
}

// The banner removes itself after the given time. A layout that cannot be loaded is passed over,
// and the level goes on without it.
void GameLayer::showBanner(const char* layout, float seconds) {
    eng::Node* banner = GameUtil::loadCCBNode(layout);
    if (!banner) return;
    addChild(banner, 5);
    banner->runAction(eng::Sequence::create({eng::DelayTime::create(seconds), eng::RemoveSelf::create()}));
}

void GameLayer::removeJellySprite(JellySprite* jelly) {
    if (!jelly) return;
    eng::RefPtr<JellySprite> hold(jelly);
    if (isInBoard(jelly->getRow(), jelly->getColumn())) {
        auto& cell = jellies[cellIndex(jelly->getRow(), jelly->getColumn())];
        if (cell.get() == jelly) cell = nullptr;
    }
    jelly->removeFromParent();
    addCollection(TYPE_JELLY, 1);
}

// ---- touches and swaps ----

void GameLayer::onTouchMoved(eng::Touch* touch) {
    if (!touchActive || !selected || selected->isPropType() || armedItemIndex() >= 0) return;
    const eng::Vec2 d = touch->getLocation() - touch->getStartLocation();
    if (std::sqrt(d.x * d.x + d.y * d.y) < DRAG_DISTANCE) return;
    int row = selected->getRow(), column = selected->getColumn();
    if (std::fabs(d.x) > std::fabs(d.y))
        column += d.x > 0 ? 1 : -1;
    else
        row += d.y > 0 ? -1 : 1;
    if (!isInBoard(row, column)) return;
    swapTarget = pieces[cellIndex(row, column)].get();
    if (!swapTarget || swapTarget == selected || !selected->canMove() || !swapTarget->canMove()) return;
    if (guideActive) {
        const GRID a(selected->getRow(), selected->getColumn()), b(row, column);
        const bool stepPair = (a == guideCells[0] && b == guideCells[1]) || (a == guideCells[1] && b == guideCells[0]);
        if (!stepPair) {
            selected = nullptr;
            swapTarget = nullptr;
            return;
        }
    }
    swapOperate();
    AudioHelper::getInstance().playSoundEffect(sound::SWAP);
    selected = nullptr;
    swapTarget = nullptr;
}

// The lift after a swap stops at the first line, because swapOperate has cleared touchActive; so
// does a lift after the board became busy. An armed item comes first, and the tapped special fires
// just when no item was used.
void GameLayer::onTouchEnded(eng::Touch* touch) {
    if (!touchActive) return;
    const eng::Vec2 d = touch->getLocation() - touch->getStartLocation();
    if (std::sqrt(d.x * d.x + d.y * d.y) > TAP_DISTANCE) return;
    if (useArmedItem()) return;
    fireTappedSpecial();
}

// Returns true when an item was spent on the selected piece. The bar's index, 0 to 3, picks the
// database entry as well as the key for useGlobalItem.
bool GameLayer::useArmedItem() {
    static const char* const ITEM_KEYS[4] = {"item1", "item2", "item3", "item4"};
    const int index = armedItemIndex();
    if (index < 0 || index > 3) return false;
    // The magic stick takes plain fish only; the other items whatever accepts an item.
    const bool accepts = selected && (index == 3 ? selected->getAttributes() == FLAG_BASIC : selected->isPropRemoveEnable());
    if (!accepts) {
        // Refused: without an item being chosen in the bar right now, the bar lets go of it.
        if (itemLayer && itemLayer->getCurSelItemIndex() == -1) cancelItemHighlights();
        return false;
    }
    cancelItemHighlights();
    DBHandler::m_instance.useItem(index);
    m_useProp->useGlobalItem(ITEM_KEYS[index], selected->getRow(), selected->getColumn());
    selected = nullptr;
    return true;
}

void GameLayer::fireTappedSpecial() {
    // "universal" carries no bits, yet it is the sixth special and reacts to a tap.
    const bool special = selected && (selected->isPropType() || selected->getType() == TYPE_UNIVERSAL);
    // A special under a bubble does not react to a tap; the bubble has to be taken off first.
    if (!touchActive || !special || (selected->getAttributes() & FLAG_BUBBLE)) return;
    firePropPiece(selected.get(), true);
}

// Marks the special for removal, so that runRemovals takes it in a coming frame, and runs the
// effect that belongs to its type. The unstable flag keeps the board busy until then.
void GameLayer::firePropPiece(MosaroSprite* target, bool withSound) {
    // The effects below may take the piece off the board, and type is a reference into it, so it
    // is held here for the whole call.
    PieceRef piece(target);
    piece->setIsNeedRemove(true);
    piece->setUnStableFlag(true);
    const std::string& type = piece->getType();
    const int row = piece->getRow(), column = piece->getColumn();
    AudioHelper& audio = AudioHelper::getInstance();
    if (type == TYPE_COMPOSE1) {
        m_useProp->usePropBomb(row, column);
    } else if (type == TYPE_COMPOSE2) {
        m_useProp->useMedicineBottle(row, column);
        if (withSound) audio.playSoundEffect(sound::ITEM_CLASS);
    } else if (type == TYPE_COMPOSE3) {
        // A piece with neither direction fires nothing and is still removed by its mark.
        if (piece->getRowColPropType() == ROWCOL_ROW)
            m_useProp->useAnchorRow(row);
        else if (piece->getRowColPropType() == ROWCOL_COLUMN)
            m_useProp->useAnchorCol(column);
    } else if (type == TYPE_COMPOSE4) {
        m_useProp->useFishhook(row, column);
        if (withSound) audio.playSoundEffect(sound::HOOK);
    } else if (type == TYPE_COMPOSE5) {
        m_useProp->useHat(row, column);
        if (withSound) audio.playSoundEffect(sound::MAGIC_HAT);
    } else if (type == TYPE_UNIVERSAL) {
        // This special strikes no cells: it switches the compose type, which getBaseTypeCanComb
        // reads, and has the target display show the change.
        composeType = TYPE_COMPOSE_UNIVERSAL;
        composeBaseType = TYPE_COMPOSE_UNIVERSAL;
        if (targetLayer) targetLayer->showCurrentBasicSprite();
    }
}

bool GameLayer::swapOperate() {
    PieceRef a = selected, b = swapTarget;
    if (!a || !b) return false;
    busy = true;
    touchActive = false;
    const eng::Vec2 posA = a->getPosition(), posB = b->getPosition();
    if (!m_util->swapInMatrix(a.get(), b.get())) return false;
    a->setUnStableFlag(true);
    b->setUnStableFlag(true);

    // Each piece's chains across and down at its new cell, kept for the compose rule (the
    // moves below change no cell).
    GameLayerUtil::Chain& ah = m_swapChains[0];
    GameLayerUtil::Chain& av = m_swapChains[1];
    GameLayerUtil::Chain& bh = m_swapChains[2];
    GameLayerUtil::Chain& bv = m_swapChains[3];
    m_util->getHorizontalChain(a.get(), ah);
    m_util->getVerticalChain(a.get(), av);
    m_util->getHorizontalChain(b.get(), bh);
    m_util->getVerticalChain(b.get(), bv);
    const bool aMatches = ah.size() >= 3 || av.size() >= 3;
    const bool bMatches = bh.size() >= 3 || bv.size() >= 3;

    auto stable = [](MosaroSprite* piece) {
        return eng::CallFunc::create([piece] { piece->setUnStableFlag(false); });
    };
    if (!aMatches && !bMatches) {
        m_util->swapInMatrix(a.get(), b.get());
        a->runAction(eng::Sequence::create(
            {eng::MoveTo::create(SWAP_TIME, posB), eng::MoveTo::create(SWAP_TIME, posA), stable(a.get())}));
        b->runAction(eng::Sequence::create(
            {eng::MoveTo::create(SWAP_TIME, posA), eng::MoveTo::create(SWAP_TIME, posB), stable(b.get())}));
        return false;
    }
    setPlayerMatchFlag(ah);
    setPlayerMatchFlag(av);
    setPlayerMatchFlag(bh);
    setPlayerMatchFlag(bv);
    a->runAction(eng::Sequence::create({eng::MoveTo::create(SWAP_TIME, posB), stable(a.get())}));
    b->runAction(eng::Sequence::create({eng::MoveTo::create(SWAP_TIME, posA), stable(b.get())}));

    m_util->applyComposeRule(a.get(), b.get(), ah, av, bh, bv);
    --restMove;
    if (targetLayer) {
        targetLayer->showCurrentBasicSprite();
        targetLayer->setRestMoveCount(restMove);
    }
    eatPropPending = bombsPending = zergsPending = bossPending = zergRefreshPending = true;
    if (guideActive) handleGuide();
    if (restMove == 5) showBanner(LAYOUT_FIVE_MOVES_LEFT, 3.0f);
    return true;
}

// Exchanges two pieces anywhere on the board, in the matrix at once and on screen by sliding.
// shuffle uses it to show its exchanges; no move is spent and no line is looked for here.
void GameLayer::swapSprite(MosaroSprite* a, MosaroSprite* b) {
    if (!a || !b || a == b) return;
    const int ra = a->getRow(), ca = a->getColumn(), rb = b->getRow(), cb = b->getColumn();
    if (!isInBoard(ra, ca) || !isInBoard(rb, cb)) return;
    // Each assignment below overwrites a cell's reference, so both pieces are held until they are
    // in their new cells.
    PieceRef holdA(a), holdB(b);
    pieces[cellIndex(ra, ca)] = holdB;
    pieces[cellIndex(rb, cb)] = holdA;
    a->setRow(rb);
    a->setColumn(cb);
    b->setRow(ra);
    b->setColumn(ca);
    const eng::Vec2 posA = a->getPosition(), posB = b->getPosition();
    for (MosaroSprite* piece : {a, b}) {
        const eng::Vec2 to = piece == a ? posB : posA;
        const eng::Vec2 d = to - piece->getPosition();
        // Time follows distance at 0.15 seconds per cell: pieces three cells apart in a row need
        // 384 / 128 * 0.15 = 0.45 seconds.
        const float seconds = std::sqrt(d.x * d.x + d.y * d.y) / CELL_SIZE * SWAP_TIME;
        piece->setUnStableFlag(true);
        piece->runAction(eng::Sequence::create(
            {eng::MoveTo::create(seconds, to), eng::CallFunc::create([piece] { piece->setUnStableFlag(false); })}));
    }
}

// The flag says that a piece belongs to a line made by the player's own swap; markSpriteNeedRemove
// needs it to strike neighbours that yield to nothing else.
void GameLayer::setPlayerMatchFlag(const std::vector<MosaroSprite*>& chain) {
    if (chain.size() < 3) return;
    for (MosaroSprite* piece : chain) piece->setPlayerMatchFlag(true);
}

std::string GameLayer::getBaseTypeCanComb() const { return GameLayerUtil::getBaseTypeFromComposeType(composeType); }

// ---- matches, removal, scoring and collection ----

void GameLayer::scanAndMarkMatches() {
    // The scan reads nothing but the pieces in the cells, their cells, kinds and marks: the
    // same cells generation as a scan that found no line has none now either.
    const uint64_t generation = cellsGeneration();
    if (generation == m_quietScanGeneration) {
        if (verifySkips) {
            ++skipChecks;
            if (readScanCells()) ++skipMismatches;
        }
        return;
    }
    m_quietGravity = false;
    bool marked = false;
    if (markLineCandidates()) {
        std::vector<MosaroSprite*>& chain = m_scanChain;
        const size_t cells = pieces.size();
        const CellMask candidates = m_lineAcross | m_lineDown;
        // The candidate cells in order, each across and then down, as a walk over every cell
        // that skips the others.
        for (size_t i = 0; i < cells; ++i) {
            if (!m_lineEverywhere) {
                const CellMask rest = candidates >> i;
                if (rest == 0) break;
                const uint64_t low = static_cast<uint64_t>(rest);
                i += low != 0 ? static_cast<size_t>(__builtin_ctzll(low))
                              : 64 + static_cast<size_t>(__builtin_ctzll(static_cast<uint64_t>(rest >> 64)));
            }
            MosaroSprite* piece = pieces[i].get();
            if (!piece || piece->getIsNeedRemove()) continue;
            const CellMask bit = CellMask(1) << (i % MASK_CELLS);
            for (int direction = 0; direction < 2; ++direction) {
                if (!m_lineEverywhere && !((direction == 0 ? m_lineAcross : m_lineDown) & bit)) continue;
                const int length =
                    direction == 0 ? m_util->getHorizontalChain(piece, chain) : m_util->getVerticalChain(piece, chain);
                if (length < 3) continue;
                marked = true;
                for (MosaroSprite* member : chain) markSpriteNeedRemove(member);
                const int colour = chain.front()->getType().back() - '0';
                static const std::string ERASE_FILES[5] = {sound::ERASE[0], sound::ERASE[1], sound::ERASE[2],
                                                           sound::ERASE[3], sound::ERASE[4]};
                if (colour >= 1 && colour <= 5) AudioHelper::getInstance().playSoundEffect(ERASE_FILES[colour - 1]);
            }
        }
    }
    if (marked) {
        m_quietScanGeneration = 0;
        m_quietScan.clear();
        return;
    }
    m_quietScanGeneration = generation;
    if (verifySkips && readScanCells()) m_quietScan.swap(m_scanNow);
}

// Collects what the line scan depends on in one cell; an empty cell gives the default values. If
// the scan comes to read a further property of a piece, the check sees it change just when it is
// added here.
inline GameLayer::ScanCell GameLayer::scanCellAt(size_t i) const {
    ScanCell cell;
    if (const MosaroSprite* piece = pieces[i].get()) {
        cell.piece = piece;
        cell.typeId = piece->getTypeId();
        cell.attributes = piece->getAttributes();
        cell.needRemove = piece->getIsNeedRemove();
        cell.row = piece->getRow();
        cell.column = piece->getColumn();
    }
    return cell;
}

// Returns true when the cells differ from the last quiet scan, and m_scanNow then holds the whole
// present state: the equal part up to i is copied from the old record and the rest read anew. A
// record of another size makes i stay 0, so all cells are read.
bool GameLayer::readScanCells() {
    // Compared cell by cell as read; the cells are copied out only from the first one that
    // differs.
    const size_t cells = pieces.size();
    size_t i = 0;
    if (m_quietScan.size() == cells)
        while (i < cells && scanCellAt(i) == m_quietScan[i]) ++i;
    if (i == cells) return false;
    m_scanNow.resize(cells);
    std::copy(m_quietScan.begin(), m_quietScan.begin() + static_cast<std::ptrdiff_t>(i), m_scanNow.begin());
    for (; i < cells; ++i) m_scanNow[i] = scanCellAt(i);
    return true;
}

int GameLayer::lineKindOf(int typeId) {
    const size_t slot = static_cast<size_t>(typeId + 1);
    if (slot >= m_kindOfType.size()) m_kindOfType.resize(slot + 1, -1);
    int& kind = m_kindOfType[slot];
    if (kind < 0) {
        kind = static_cast<int>(m_kindCells.size());
        m_kindCells.push_back(0);
        m_kindCounts.push_back(0);
    }
    return kind;
}

void GameLayer::syncLineMasks() {
    const size_t cells = pieces.size();
    if (m_lineRows != rows || m_lineColumns != columns || m_lineSlots.size() != cells) {
        m_lineSlots.assign(cells, LineSlot());
        m_linePieces.assign(cells, nullptr);
        std::fill(m_kindCells.begin(), m_kindCells.end(), CellMask(0));
        std::fill(m_kindCounts.begin(), m_kindCounts.end(), 0);
        m_presentCells = m_bombCells = 0;
        m_lineStrangers = 0;
        m_lineRows = rows;
        m_lineColumns = columns;
        m_startAcross = m_startDown = 0;
        if (columns >= 3) {
            const CellMask rowStarts = (CellMask(1) << (columns - 2)) - 1;
            for (int row = 0; row < rows; ++row) m_startAcross |= rowStarts << cellIndex(row, 0);
        }
        if (rows >= 3) m_startDown = (CellMask(1) << cellIndex(rows - 2, 0)) - 1;
    }
    // A cell changed when it holds another piece, or a piece changed since the masks were
    // brought up to date (the piece's stamp is later).
    const uint64_t seen = m_lineRevision;
    m_lineRevision = BoardRevision::cells();
    const PieceCell* const cell = pieces.data();
    const MosaroSprite** const held = m_linePieces.data();
    LineSlot* const slots = m_lineSlots.data();
    for (size_t i = 0;; ++i) {
        // Most cells are as they were: the walk over them only reads.
        const MosaroSprite* piece = nullptr;
        for (; i < cells; ++i) {
            piece = cell[i].get();
            if (piece != held[i] || (piece && piece->cellsStamp() > seen)) break;
        }
        if (i == cells) break;
        LineSlot& slot = slots[i];
        const CellMask bit = CellMask(1) << i;
        if (held[i]) {
            m_presentCells &= ~bit;
            if (slot.kind == BOMB_KIND) {
                m_bombCells &= ~bit;
            } else {
                m_kindCells[static_cast<size_t>(slot.kind)] &= ~bit;
                --m_kindCounts[static_cast<size_t>(slot.kind)];
            }
            if (slot.stranger) --m_lineStrangers;
        }
        slot = LineSlot();
        held[i] = piece;
        if (!piece) continue;
        m_presentCells |= bit;
        const int row = static_cast<int>(i) / columns, column = static_cast<int>(i) % columns;
        // A piece that does not know its own cell walks from where it thinks it is.
        slot.stranger = piece->getRow() != row || piece->getColumn() != column;
        if (slot.stranger) ++m_lineStrangers;
        if (piece->getAttributes() & FLAG_BOMB) {
            m_bombCells |= bit;
            continue;
        }
        const size_t typeSlot = static_cast<size_t>(piece->getTypeId() + 1);
        slot.kind = typeSlot < m_kindOfType.size() && m_kindOfType[typeSlot] >= 0 ? m_kindOfType[typeSlot]
                                                                                   : lineKindOf(piece->getTypeId());
        m_kindCells[static_cast<size_t>(slot.kind)] |= bit;
        ++m_kindCounts[static_cast<size_t>(slot.kind)];
    }
}

bool GameLayer::markLineCandidates() {
    // A line is a run of three or more neighbours of one kind in a row or a column, and two
    // pieces are of one kind when their types are equal or one of them is a bomb. A run of
    // three or more holds, around each of its cells, three neighbours of one type or with a
    // bomb among them: a cell outside every such three in a direction starts no line in it.
    // Marking pieces does not change their types, so the candidates hold for the whole scan.
    // The threes are found on masks of the board, one bit per cell: the cells holding a
    // piece, the bombs, and the cells of each type that is no bomb.
    const size_t cells = pieces.size();
    m_lineAcross = m_lineDown = 0;
    m_lineEverywhere = false;
    auto everywhere = [this] {
        m_lineEverywhere = true;
        return true;
    };
    if (cells != static_cast<size_t>(rows) * static_cast<size_t>(columns) || cells > MASK_CELLS) return everywhere();
    syncLineMasks();
    if (m_lineStrangers > 0) return everywhere();
    const CellMask startAcross = m_startAcross, startDown = m_startDown;
    // (Shifts by whole rows only where three rows exist: they stay within the mask.)
    const int down = startDown != 0 ? columns : 0;
    auto threesAcross = [&](CellMask m) { return m & (m >> 1) & (m >> 2) & startAcross; };
    auto threesDown = [&](CellMask m) { return m & (m >> down) & (m >> (2 * down)) & startDown; };
    const CellMask present = m_presentCells, bombs = m_bombCells;
    CellMask across = 0, downward = 0;
    if (bombs != 0) {
        across = threesAcross(present) & (bombs | (bombs >> 1) | (bombs >> 2));
        downward = threesDown(present) & (bombs | (bombs >> down) | (bombs >> (2 * down)));
    }
    // The cells with a neighbour of their own kind to the right, and below: a cell with one
    // whose neighbour has one too starts a three of one kind (the kinds do not share cells).
    CellMask pairsAcross = 0, pairsDown = 0;
    for (size_t k = 0; k < m_kindCells.size(); ++k) {
        if (m_kindCounts[k] < 3) continue;
        const CellMask m = m_kindCells[k];
        pairsAcross |= m & (m >> 1);
        pairsDown |= m & (m >> down);
    }
    across |= pairsAcross & (pairsAcross >> 1) & startAcross;
    downward |= pairsDown & (pairsDown >> down) & startDown;
    m_lineAcross = across | (across << 1) | (across << 2);
    m_lineDown = downward | (downward << down) | (downward << (2 * down));
    if (verifySkips) {
        // The threes looked at one by one.
        auto mayLine = [this](int a, int b, int c) {
            const MosaroSprite* p[3] = {pieces[static_cast<size_t>(a)].get(), pieces[static_cast<size_t>(b)].get(),
                                        pieces[static_cast<size_t>(c)].get()};
            if (!p[0] || !p[1] || !p[2]) return false;
            if ((p[0]->getAttributes() | p[1]->getAttributes() | p[2]->getAttributes()) & FLAG_BOMB) return true;
            return p[0]->getTypeId() == p[1]->getTypeId() && p[1]->getTypeId() == p[2]->getTypeId();
        };
        CellMask expectAcross = 0, expectDown = 0;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const int i = cellIndex(row, column);
                if (column + 2 < columns && mayLine(i, i + 1, i + 2)) expectAcross |= CellMask(7) << i;
                if (row + 2 < rows && mayLine(i, i + columns, i + 2 * columns))
                    expectDown |= (CellMask(1) | (CellMask(1) << columns) | (CellMask(1) << (2 * columns))) << i;
            }
        ++skipChecks;
        if (expectAcross != m_lineAcross || expectDown != m_lineDown) ++skipMismatches;
    }
    return (across | downward) != 0;
}

void GameLayer::markSpriteNeedRemove(MosaroSprite* piece) {
    if (!piece || piece->getIsNeedRemove()) return;
    piece->setIsNeedRemove(true);
    const bool bubble = (piece->getAttributes() & FLAG_BUBBLE) != 0;
    if (piece->isBomb() && !bubble) {
        removeFromList(bombs, piece);
        explodedBombs.erase(std::remove(explodedBombs.begin(), explodedBombs.end(), piece), explodedBombs.end());
    }
    const int row = piece->getRow(), column = piece->getColumn();
    if (!isInBoard(row, column)) return;
    if (JellySprite* jelly = jellies[cellIndex(row, column)].get()) jelly->setIsNeedRemove(true);
    if (!piece->isBasicType() || bubble) return;
    static const int steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& step : steps) {
        const int r = row + step[0], c = column + step[1];
        MosaroSprite* neighbour = isInBoard(r, c) ? pieces[cellIndex(r, c)].get() : nullptr;
        if (!neighbour || !GameLayerUtil::isNeighborRemoveableType(neighbour->getTypeId())) continue;
        if (piece->getPlayerMatchFlag() || !GameLayerUtil::isNeedPlayerMatch(*neighbour))
            neighbour->setIsNeedRemove(true);
    }
}

void GameLayer::stableAfter(MosaroSprite* piece, float seconds) {
    piece->runAction(eng::Sequence::create(
        {eng::DelayTime::create(seconds), eng::CallFunc::create([piece] { piece->setUnStableFlag(false); })}));
}

void GameLayer::removeFromFilledList(PieceList& list, const MosaroSprite* piece) {
    list.erase(std::remove_if(list.begin(), list.end(), [piece](const PieceRef& p) { return p.get() == piece; }),
               list.end());
}

// Gives the end of a collecting flight in board space: 50 above the boss's position when there is
// one, otherwise the type's place in the target display, converted from world coordinates.
eng::Vec2 GameLayer::collectTargetPoint(const std::string& type) const {
    if (hasBoss && boss) return boss->getPosition() + eng::Vec2(0, 50);
    const eng::Vec2 world = targetLayer ? targetLayer->getCollectTargetPosition(type) : eng::Vec2(0, 0);
    return boardNode->convertToNodeSpace(world);
}

eng::BezierConfig GameLayer::flightCurve(const MosaroSprite* piece, const eng::Vec2& to) const {
    // The swing goes toward the nearer side of the board: with 9 columns the division gives 4, so
    // columns 5 to 8 swing right and 0 to 4 left.
    const float side = piece->getColumn() > columns / 2 ? FLIGHT_SWING : -FLIGHT_SWING;
    eng::BezierConfig curve;
    curve.controlPoint_1 = piece->getPosition() + eng::Vec2(side, 0);
    curve.controlPoint_2 = to;
    curve.endPosition = to;
    return curve;
}

void GameLayer::removeMarkedSprite(MosaroSprite* piece) {
    const int32_t attributes = piece->getAttributes();
    const bool bubble = (attributes & FLAG_BUBBLE) != 0;
    const bool shell = piece->isShell();
    const bool fishTank = piece->isMiniFishTank();
    const bool bomb = piece->isBomb();
    const bool full = piece->isFull();
    const int row = piece->getRow(), column = piece->getColumn();

    if (piece->getRewardFlag()) m_effect->showCreatePropEffect(row, column);
    piece->setUnStableFlag(true);

    if (bubble) {
        piece->removeAttribute(FLAG_BUBBLE);
        static const int BUBBLE = typeIdOf(TYPE_BUBBLE);
        if (!mosaroMap->targets.has(BUBBLE)) {
            m_effect->showBubbleBreakEffect(row, column);
        } else {
            const eng::BezierConfig curve = flightCurve(piece, collectTargetPoint(TYPE_BUBBLE));
            m_effect->showBubbleCollectEffect(row, column, eng::BezierTo::create(BUBBLE_FLIGHT_TIME, curve));
        }
        stableAfter(piece, REMOVE_EFFECT_TIME);
        addCollection(TYPE_BUBBLE, 1);
        return;
    }
    if (shell && !full) {
        ++piece->shellStage;
        piece->updateShellSprite();
        stableAfter(piece, REMOVE_EFFECT_TIME);
        return;
    }
    if (fishTank) {
        if (!full) {
            ++piece->fishTankLevel;
            piece->updateFishTankSprite();
            stableAfter(piece, REMOVE_EFFECT_TIME);
        } else {
            piece->setUnStableFlag(false);
            fullFishTanks.push_back(piece);
        }
        return;
    }
    if (bomb) removeFromList(bombs, piece);
    if (m_util->isTargetSprite(piece)) {
        (piece->getValue() == 2 ? frameTargets2 : frameTargets)[piece->getType()].push_back(piece);
        return;
    }
    if (bomb && full) {
        piece->setUnStableFlag(false);
        explodedBombs.push_back(piece);
        return;
    }
    static const int ICE = typeIdOf(TYPE_ICE), ICE2 = typeIdOf(TYPE_ICE2);
    const int type = piece->getTypeId();
    eng::FiniteTimeAction* leave = nullptr;
    if (type == ICE || type == ICE2) {
        piece->setVisible(false);
        if (type == ICE)
            m_effect->showIceBreakEffect(row, column);
        else
            m_effect->showIce2BreakEffect(row, column);
        leave = eng::DelayTime::create(REMOVE_EFFECT_TIME);
    } else {
        m_effect->showDisappearEffect(row, column);
        leave = eng::ScaleTo::create(REMOVE_EFFECT_TIME, 0.0f);
    }
    piece->runAction(eng::Sequence::create({leave, eng::CallFunc::create([this, piece] { removeMosaroSprite(piece); })}));
}

void GameLayer::collectFrameTargets() {
    // Most frames remove no target piece.
    if (frameTargets.empty() && frameTargets2.empty()) return;
    static const int ANY_BASIC = typeIdOf(TYPE_ELEMENT0);
    const bool joinAll = mosaroMap->targets.has(ANY_BASIC) || hasBoss;
    PieceList& joined = m_joinedTargets;
    joined.clear();
    const PieceList* shells = nullptr;
    for (const auto& group : frameTargets) {
        if (group.first == TYPE_SHELL) {
            shells = &group.second;
        } else if (joinAll) {
            joined.insert(joined.end(), group.second.begin(), group.second.end());
        } else {
            collectTargetElements(group.second);
        }
    }
    if (!joined.empty()) collectTargetElements(joined);
    if (shells) collectTargetElements(*shells);
    joined.clear();
    for (const auto& group : frameTargets2) {
        PieceList out;
        collectTargetElements2(group.second, out);
        PieceList& pending = pendingCollect[group.first];
        pending.insert(pending.end(), out.begin(), out.end());
    }
    frameTargets.clear();
    frameTargets2.clear();
}

void GameLayer::collectTargetElements(const PieceList& list) {
    if (list.empty()) return;
    if (list.front()->isShell()) {
        for (const PieceRef& piece : list) {
            ++piece->shellStage;
            MosaroSprite* p = piece.get();
            p->runAction(eng::Sequence::create(
                {eng::DelayTime::create(0.5f), eng::CallFunc::create([p] { p->updateShellSprite(); })}));
        }
    }
    PieceList sorted(list);
    std::sort(sorted.begin(), sorted.end(),
              [](const PieceRef& a, const PieceRef& b) { return MosaroSprite::sortBy(a.get(), b.get()); });
    // The HUD target a type flies to, worked out once per type of the list: nothing moves
    // the board or the HUD while the flights are set up (a boss is hit, and may move, on
    // the way: its place is asked each time).
    std::vector<std::pair<int, eng::Vec2>> targetOfType;
    auto targetPoint = [&](const MosaroSprite* piece) {
        if (hasBoss) return collectTargetPoint(piece->getType());
        const int id = piece->getTypeId();
        for (const auto& known : targetOfType)
            if (known.first == id) return known.second;
        targetOfType.emplace_back(id, collectTargetPoint(piece->getType()));
        return targetOfType.back().second;
    };
    static const int ICE = typeIdOf(TYPE_ICE), ICE2 = typeIdOf(TYPE_ICE2);
    for (size_t i = 0; i < sorted.size(); ++i) {
        MosaroSprite* piece = sorted[i].get();
        const float n = static_cast<float>(i);
        const int type = piece->getTypeId();
        const eng::Vec2 target = targetPoint(piece);
        const int row = piece->getRow(), column = piece->getColumn();
        // Keeps its place on screen: the effect node has the board node's transform.
        PieceRef hold(piece);
        if (piece->getParent() != effectNode.get()) {
            piece->removeFromParentAndCleanup(false);
            effectNode->addChild(piece, 1);
        }
        piece->setUnStableFlag(true);
        const eng::BezierConfig curve = flightCurve(piece, target);
        auto leaveMatrix = [this, piece] {
            return eng::CallFunc::create([this, piece] { removeMosaroSpriteFromMatrix(piece); });
        };
        auto removeAndCount = [this, piece] { return eng::CallFunc::create([this, piece] { removeMosaroSprite(piece); }); };

        if (type == ICE || type == ICE2) {
            piece->setVisible(false);
            piece->runAction(eng::Sequence::create({eng::DelayTime::create(0.3f), leaveMatrix(),
                                                    eng::DelayTime::create(0.15f * n + 0.3f), removeAndCount()}));
            if (type == ICE)
                m_effect->showIceBreakEffect(row, column);
            else
                m_effect->showIce2BreakEffect(row, column);
            m_effect->showIceCollectEffect(row, column, eng::BezierTo::create(0.4f * n + 0.6f, curve));
            continue;
        }
        m_effect->showDisappearEffect(row, column);
        if (hasBoss) {
            const float flight = 0.1f * n + 0.3f;
            piece->runAction(eng::Sequence::create({eng::BezierTo::create(flight, curve), removeAndCount()}));
            hurtBossByCollection();
            runAction(eng::Sequence::create({eng::DelayTime::create(flight), eng::CallFunc::create([this] {
                                                 if (BossSprite* hit = getBossSprite()) hit->playHurtAnimation();
                                             })}));
            continue;
        }
        // Swells and shrinks on the way, leaves the matrix after 0.1 s, is counted on arrival.
        const float flightTime = 0.1f * n + 0.5f;
        if (piece->isShell()) {
            eng::FiniteTimeAction* flight = eng::Spawn::create(
                {eng::Sequence::create({eng::ScaleTo::create(0.3f, 1.4f), eng::ScaleTo::create(0.3f, 0.7f)}),
                 eng::BezierTo::create(flightTime, curve),
                 eng::Sequence::create({eng::DelayTime::create(0.1f), leaveMatrix()})});
            piece->runAction(eng::Sequence::create({eng::CallFunc::create([piece] { piece->updateShellSprite(); }),
                                                    eng::DelayTime::create(0.8f), flight, removeAndCount()}));
        } else {
            piece->runAction(CollectFlight::create(
                flightTime, curve, [this, piece] { removeMosaroSpriteFromMatrix(piece); },
                [this, piece] { removeMosaroSprite(piece); }));
        }
    }
}

// Turns each piece into two: the piece itself and a hidden twin that shows up and moves to the
// other side. Both go into out, and as each later counts 1, the pair counts 2. The twin is put in
// no cell, so its removal leaves the matrix alone.
void GameLayer::collectTargetElements2(const PieceList& list, PieceList& out) {
    out.clear();
    for (const PieceRef& ref : list) {
        MosaroSprite* piece = ref.get();
        piece->setValue(1);
        out.push_back(ref);
        if (piece->getParent() != effectNode.get()) {
            PieceRef hold(piece);
            piece->removeFromParentAndCleanup(false);
            effectNode->addChild(piece, 1);
        }
        MosaroSprite* twin = m_piecePool.node({piece->getType(), FLAG_BASIC}, piece->getRow(), piece->getColumn(), 4,
                                              ROWCOL_NONE);
        twin->setPosition(piece->getPosition());
        twin->setVisible(false);
        effectNode->addChild(twin, 1);
        out.push_back(twin);

        piece->setUnStableFlag(true);
        // This squash lasts 0.02 + 0.1 + 0.08 = 0.2 seconds, the very delay after which the
        // movement below starts; the two sequences run side by side on the piece.
        piece->runAction(eng::Sequence::create(
            {eng::CallFunc::create([piece] { piece->changeAnchorInTop(); }), eng::ScaleTo::create(0.02f, 0.8f, 1.2f),
             eng::CallFunc::create([piece] { piece->changeAnchorInCenter(); }),
             eng::CallFunc::create([piece] { piece->changeAnchorInBottom(); }), eng::ScaleTo::create(0.1f, 1.4f, 0.6f),
             eng::ScaleTo::create(0.08f, 1.0f), eng::CallFunc::create([piece] { piece->changeAnchorInCenter(); })}));
        // The flag falls after 0.35 seconds, when the twin has arrived as well, so this one flag
        // tells isCollect2Enable that the pair is at rest.
        piece->runAction(eng::Sequence::create({eng::DelayTime::create(0.2f), eng::MoveBy::create(0.15f, eng::Vec2(35, -45)),
                                                eng::CallFunc::create([piece] { piece->setUnStableFlag(false); })}));
        twin->runAction(eng::Sequence::create({eng::DelayTime::create(0.2f), eng::Show::create(),
                                               eng::MoveTo::create(0.15f, piece->getPosition() + eng::Vec2(-35, 45))}));
    }
}

void GameLayer::removeMosaroSpriteFromMatrix(MosaroSprite* piece) {
    if (!piece) return;
    const int row = piece->getRow(), column = piece->getColumn();
    // A collected piece comes here twice, first by leaveMatrix and then by removeMosaroSprite. The
    // second time its cell is empty or taken by another piece, and this test keeps that one in
    // place and the reward from being given twice.
    if (!isInBoard(row, column) || pieces[cellIndex(row, column)].get() != piece) return;
    PieceRef hold(piece);
    pieces[cellIndex(row, column)] = nullptr;
    removeFromList(eatPropMonsters, piece);
    removeFromList(zergs, piece);
    if (!piece->getRewardFlag()) return;
    // A colour whose special is still locked has no special to leave (magic terrain rewards
    // every piece on it, whatever its colour).
    const std::string propType = piece->getPropType();
    if (propType.empty()) return;
    ++composeCount;
    const ROWCOLPROPTYPE direction = isRowColPropType(propType) ? piece->getRowColPropType() : ROWCOL_NONE;
    MosaroSprite* special = m_piecePool.node({propType, FLAG_PROP}, row, column, 4, direction);
    special->setPosition(cellPosition(row, column));
    boardNode->addChild(special, 1);
    // The special takes over the cell in the same call, so gravity finds no gap there. It counts
    // as busy while it grows, for 0.25 seconds.
    pieces[cellIndex(row, column)] = special;
    special->setUnStableFlag(true);
    special->setScale(0.0f);
    special->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.25f, 1.0f), eng::CallFunc::create([special] { special->setUnStableFlag(false); })}));
}

// The last step of a removal: the cell is emptied if that has not happened, the piece is counted,
// and it goes back to the pool. A bomb that ran out takes pieces of bombZeroType away instead of
// adding one.
void GameLayer::removeMosaroSprite(MosaroSprite* piece) {
    if (!piece) return;
    PieceRef hold(piece);
    removeMosaroSpriteFromMatrix(piece);
    if (piece->isBomb() && piece->isFull()) {
        const int r = GameUtil::randomNumber(1, 3);
        // The penalty grows with each bomb that went off: for r = 2, the first costs 2 and the
        // third 2 + 2 * 1.2 = 4.4, cut to 4. It is limited to 10.
        const int n = static_cast<int>(r + (bombZeroCount - 1) * 1.2);
        addCollection(bombZeroType, -std::min(n, 10));
    } else {
        addCollection(piece->getTypeId(), 1);
    }
    if (!hasBoss && targetLayer) targetLayer->setScore(score);
    piece->removeFromParent();
    // Handed over last, after the piece has left its cell, the lists and its parent, because the
    // pool may give it out again as a new piece.
    m_piecePool.give(piece);
}

// Takes a piece off the board without counting it, leaving a special or returning it to the pool.
// It clears the bomb lists as well, so a deleted bomb cannot go off.
void GameLayer::delMosaroSprite(MosaroSprite* piece) {
    if (!piece) return;
    PieceRef hold(piece);
    const int row = piece->getRow(), column = piece->getColumn();
    if (isInBoard(row, column) && pieces[cellIndex(row, column)].get() == piece) pieces[cellIndex(row, column)] = nullptr;
    removeFromList(bombs, piece);
    explodedBombs.erase(std::remove(explodedBombs.begin(), explodedBombs.end(), piece), explodedBombs.end());
    piece->removeFromParent();
}

void GameLayer::addCollection(const std::string& type, int n) {
    addCollection(typeIdOf(type), n);
}

void GameLayer::addCollection(int typeId, int n) {
    static const int ANY_FISH = typeIdOf(TYPE_ELEMENT0), BUBBLE = typeIdOf(TYPE_BUBBLE);
    if (typeId < 0) return;
    // Worked out once per type: this runs for every piece taken.
    const int kind = typeFactOf<int, collectKindOf>(typeId);
    if (!(kind & COLLECT_NAMED)) return;
    // The score moves before the test for bombs, so a bomb scores without being counted. A
    // negative n lowers the score too.
    score += n * m_util->getScore(typeId);
    if (kind & COLLECT_BOMB) return;
    auto add = [this, n](int id) {
        int& count = collected.entry(id);
        // A penalty larger than the count leaves 0: 3 collected and n = -4 give 0, not -1.
        count = std::max(0, count + n);
    };
    add(typeId);
    // A fish of any colour also counts for "element0".
    if (kind & COLLECT_FISH) add(ANY_FISH);
    if (targetLayer) {
        if (n > 0 && typeId != BUBBLE) targetLayer->playCollectEffect(typeId);
        if (n < 0) targetLayer->playReduceTargetNumEffect(typeId, n);
        targetLayer->targetCountsChanged();
    }
}

// ---- gravity and refill ----

bool GameLayer::isBoardFull() const {
    const size_t cells = pieces.size();
    const PieceCell* cell = pieces.data();
    // Unrolled: on a full board (most of the asks) this is a test of each cell in turn.
#pragma GCC unroll 8
    for (size_t i = 0; i < cells; ++i)
        if (!cell[i] && !mosaroMap->isBlankCell(i))
            return false;
    return true;
}

void GameLayer::runGravityPass() {
    dropClaims.clear();
    // A piece falls and a new one enters only into an empty cell of the board, and the pass
    // reads nothing but the cells: on cells as they were when it last moved and made nothing
    // (the line scan before it clears m_quietGravity when they change), it does so again.
    if (m_quietGravity) {
        if (verifySkips && m_quietGravityFull) {
            ++skipChecks;
            if (!isBoardFull()) ++skipMismatches;
        }
        return;
    }
    if (isBoardFull()) {
        m_quietGravity = m_quietGravityFull = true;
        return;
    }
    m_quietGravityFull = false;
    m_util->beginDropPass();
    // A piece falls or slides only into an empty cell that is not blank, and slides only beside
    // a cell below that is taken, into a column shut from above: a piece without such a step
    // has no path (most pieces of most passes, and every piece standing on the level's holes),
    // so its drop is not asked.
    const PieceCell* cell = pieces.data();
    auto enterable = [this, cell](int index) { return !cell[index] && !mosaroMap->isBlankCell(static_cast<size_t>(index)); };
    const bool timeJump = eng::Director::getInstance()->isTimeJump();
    auto mayMove = [this, &enterable](int row, int column) {
        return enterable(cellIndex(row + 1, column)) || m_util->maySlideFrom(row, column);
    };
    for (int row = rows - 2; row >= 0; --row) {
        // Only a piece with an enterable cell among the three below it can move. The drops of
        // this row empty cells of this row and fill cells further down, so a piece of the row
        // that has none at the start of the row has none later either; the others are asked
        // as they come.
        if (columns <= 64) {
            uint64_t below = 0;
#pragma GCC unroll 8
            for (int column = 0, index = cellIndex(row + 1, 0); column < columns; ++column, ++index)
                if (enterable(index)) below |= uint64_t(1) << column;
            for (uint64_t open = below | (below << 1) | (below >> 1); open != 0; open &= open - 1) {
                const int column = __builtin_ctzll(open);
                if (column >= columns) break;
                MosaroSprite* piece = cell[cellIndex(row, column)].get();
                if (piece && piece->canDrop() && mayMove(row, column)) drop(piece, timeJump);
            }
            continue;
        }
        for (int column = 0; column < columns; ++column) {
            MosaroSprite* piece = cell[cellIndex(row, column)].get();
            if (piece && piece->canDrop() && mayMove(row, column)) drop(piece, timeJump);
        }
    }
    dropNewElement(timeJump);
    // Whatever falls or enters makes the board busy.
    m_quietGravity = !busy;
}

void GameLayer::drop(MosaroSprite* piece) { drop(piece, eng::Director::getInstance()->isTimeJump()); }

void GameLayer::drop(MosaroSprite* piece, bool timeJump) {
    if (!piece) return;
    int row = piece->getRow(), column = piece->getColumn();
    if (!isInBoard(row, column)) return;
    m_util->initDropPath(piece, row, column);
    std::vector<eng::Vec2>& path = piece->getDropPath();
    if (path.size() < 2) {
        // Nothing to do for a piece that stays: no action is made (every still frame asks
        // this of every piece).
        path.clear();
        return;
    }
    // One leg per straight stretch of the path, at the speed of the fall (most paths have
    // one or two: they stay on the stack).
    const size_t count = path.size() - 1;
    eng::MoveAlong::Leg few[4];
    eng::MoveAlong::Leg* legs = few;
    if (count > std::size(few)) {
        m_dropLegs.resize(count);
        legs = m_dropLegs.data();
    }
    for (size_t i = 0; i < count; ++i) {
        const eng::Vec2 d = path[i + 1] - path[i];
        legs[i] = {std::sqrt(d.x * d.x + d.y * d.y) / CELL_SIZE * DROP_TIME_PER_CELL, path[i + 1]};
    }
    path.clear();
    piece->setUnStableFlag(true);
    PieceCell& from = pieces[cellIndex(piece->getRow(), piece->getColumn())];
    PieceCell& to = pieces[cellIndex(row, column)];
    piece->setRow(row);
    piece->setColumn(column);
    // The piece goes from its cell to the new one (a cell that does not hold it keeps what
    // it holds).
    if (from.get() == piece)
        to = std::move(from);
    else
        to = piece;
    auto landed = [piece] {
        piece->changeAnchorInCenter();
        piece->setUnStableFlag(false);
    };
    busy = true;
    // The squash before and after the fall is only seen: under the time jump, where every
    // action ends within the frame and no frame is shown, the piece only moves, and one action
    // does what the sequence of its moves and the last call would.
    if (timeJump) {
        eng::MoveAlong::runOn(piece, legs, count, landed);
        return;
    }
    std::vector<eng::FiniteTimeAction*>& steps = m_dropSteps;
    steps.clear();
    steps.push_back(eng::CallFunc::create([piece] { piece->changeAnchorInTop(); }));
    steps.push_back(eng::ScaleTo::create(0.02f, 0.8f, 1.2f));
    steps.push_back(eng::CallFunc::create([piece] { piece->changeAnchorInCenter(); }));
    for (size_t i = 0; i < count; ++i) steps.push_back(eng::MoveTo::create(legs[i].duration, legs[i].end));
    steps.push_back(eng::CallFunc::create([piece] { piece->changeAnchorInBottom(); }));
    steps.push_back(eng::ScaleTo::create(0.1f, 1.4f, 0.6f));
    steps.push_back(eng::ScaleTo::create(0.1f, 0.8f, 1.2f));
    steps.push_back(eng::ScaleTo::create(0.1f, 1.1f, 0.9f));
    steps.push_back(eng::ScaleTo::create(0.08f, 1.0f, 1.0f));
    steps.push_back(eng::CallFunc::create(landed));
    piece->runAction(eng::Sequence::create(steps));
    steps.clear();
}

const GameLayer::DrawnType& GameLayer::drawnTypeOf(const std::string& type) {
    for (const DrawnType& known : m_drawnTypes)
        if (known.name == &type) return known;
    // Interned now, as the pool would intern a name it meets first.
    m_drawnTypes.push_back({&type, typeIdOf(type), mosaroMap->drawnTypeBits(type)});
    return m_drawnTypes.back();
}

void GameLayer::dropNewElement() { dropNewElement(eng::Director::getInstance()->isTimeJump()); }

void GameLayer::dropNewElement(bool timeJump) {
    float bombChance = -1;  // looked up once a piece is needed (most still frames need none)
    for (int k = 1;; ++k) {
        bool made = false;
        for (int column = 0; column < columns; ++column) {
            // (An empty cell is closed to new pieces only when it is blank.)
            if (pieces[cellIndex(0, column)] || mosaroMap->isBlankCell(static_cast<size_t>(column))) continue;
            if (bombChance < 0) bombChance = ParamInfoLoader::getInstance().getParamInfoConfig(levelId).bombChance;
            const std::string* drawn = &mosaroMap->drawType(false);
            if (bombChance > 0.001f && GameUtil::randomNumber(0.0f, 1.0f) < bombChance)
                drawn = &mosaroMap->drawType(true);
            const std::string& type = *drawn;
            if (type.empty()) return;  // a level without a draw table cannot refill
            const DrawnType& kind = drawnTypeOf(type);
            MosaroSprite* piece =
                m_piecePool.node(kind.typeId, type, kind.bits, 0, column, mosaroMap->getBombMaxTime(), ROWCOL_NONE);
            boardNode->addChild(piece, 1);
            pieces[cellIndex(0, column)] = piece;
            const eng::Vec2 start(CELL_SIZE * column + 64, CELL_SIZE * (rows + k) - 64);
            piece->setPosition(start);
            std::vector<eng::Vec2>& path = piece->getDropPath();
            path.clear();
            path.push_back(start);
            path.push_back(cellPosition(0, column));
            drop(piece, timeJump);
            if (piece->isBomb()) {
                bombs.push_back(piece);
                bombStepList.push_back(piece);
            }
            busy = true;
            made = true;
        }
        if (!made) return;
    }
}

// ---- dead boards, hints and the start flash ----

void GameLayer::runDeadBoardCheck() {
    // Looks for a swap that makes a line. If there is one, the pair is kept for the hint; if not,
    // the board is announced as dead and shuffled two seconds later.
    MosaroSprite* a = nullptr;
    MosaroSprite* b = nullptr;
    if (m_util->isMatch3Enable(a, b)) {
        hintA = a;
        hintB = b;
        hintReady = true;
        return;
    }
    hintA = hintB = nullptr;
    ++deadBoardCount;
    // On a boss level with a coefficient above 1, the fourth dead board ends the level instead of
    // being shuffled.
    if (isBossLevel() && deadBoardCount > 3 && m_util->getBossLevelIceCoef() > 1.0f) {
        gameState = STATE_ENDING;
        return;
    }
    eng::Node* banner = GameUtil::loadCCBNode(LAYOUT_NO_POSSIBLE_MOVE);
    if (!banner) return;
    // Blocks touches and further checks while the banner is up. It is set after the layout has
    // loaded, so a missing banner leaves the flag down and the check comes round again.
    shuffling = true;
    addChild(banner, 5);
    banner->runAction(eng::Sequence::create({eng::DelayTime::create(2.0f), eng::CallFunc::create([this, banner] {
                                                 // The banner runs this call as its own action and is
                                                 // taken from its parent here, so it is held until
                                                 // the call is over.
                                                 eng::RefPtr<eng::Node> hold(banner);
                                                 banner->removeFromParent();
                                                 shuffle();
                                                 setShuffleFlag(false);
                                             })}));
}

// Rearranges the plain pieces in three steps: find cells where three equal pieces offer a move,
// find exchanges that make no line by trying them in the matrix, then play both on screen. Pieces
// with other attributes stay where they are.
bool GameLayer::shuffle() {
    eng::log("GameLayer::shuffle() -- info");
    std::vector<MosaroSprite*> plain;
    for (const PieceRef& piece : pieces)
        if (piece && piece->getAttributes() == FLAG_BASIC) plain.push_back(piece.get());

    std::vector<GRID> line;
    bool seed = false;
    for (MosaroSprite* piece : plain) {
        if (m_util->canMatch3ShufflePos(piece, line)) {
            seed = true;
            break;
        }
    }
    if (!seed) eng::log("error! --- !bFind shuffle");

    // Counts the plain pieces by type. The map is in name order, so the first name with at least
    // three pieces is chosen.
    std::map<std::string, int> perType;
    for (MosaroSprite* piece : plain) ++perType[piece->getType()];
    std::string matchType;
    for (const auto& entry : perType) {
        if (entry.second >= 3) {
            matchType = entry.first;
            break;
        }
    }
    if (matchType.empty()) {
        eng::log("error! --- strMatchType ==  shuffle");
        seed = false;
    }

    // The seed cells' pieces stay aside; three fish of the match type are chosen.
    static const int SEED_CELLS[3] = {0, 1, 3};
    std::vector<MosaroSprite*> aside;
    if (seed)
        for (int k : SEED_CELLS) aside.push_back(pieceAt(line[k].row, line[k].column));
    std::vector<MosaroSprite*> chosen, pool;
    for (MosaroSprite* piece : plain) {
        if (std::find(aside.begin(), aside.end(), piece) != aside.end()) continue;
        if (!matchType.empty() && chosen.size() < 3 && piece->getType() == matchType)
            chosen.push_back(piece);
        else
            pool.push_back(piece);
    }

    // Trial exchanges over the pool: only those that make no line are kept, as a record;
    // the matrix is put back before they are played.
    const int e = GameUtil::randomNumber(1, 4);
    const int s = GameUtil::randomNumber(0, 3);
    const int h = static_cast<int>(pool.size()) / 2;
    std::vector<SwapGrid> record;
    for (int i = s; i < h - e; ++i) {
        MosaroSprite* first = pool[i];
        MosaroSprite* second = pool[i + h];
        // The record keeps cells and not pieces, because by the time it is played other pieces may
        // stand there.
        SwapGrid grid;
        grid.firstRow = first->getRow();
        grid.firstColumn = first->getColumn();
        grid.secondRow = second->getRow();
        grid.secondColumn = second->getColumn();
        if (!m_util->swapInMatrix(first, second)) continue;
        // An exchange that completes a line is undone at once. One that does not stays in the
        // matrix, so the next is tried on the board as it would then be.
        if (m_util->checkSelfMatch(first) || m_util->checkSelfMatch(second))
            m_util->swapInMatrix(first, second);
        else
            record.push_back(grid);
    }
    // Puts the matrix back. Each piece of the pool belongs to at most one pair, so the exchanges
    // touch different cells and can be undone in any order.
    for (const SwapGrid& grid : record)
        m_util->swapInMatrix(pieceAt(grid.firstRow, grid.firstColumn), pieceAt(grid.secondRow, grid.secondColumn));

    if (seed && chosen.size() == 3) {
        for (int k = 0; k < 3; ++k) {
            MosaroSprite* other = pieceAt(line[SEED_CELLS[k]].row, line[SEED_CELLS[k]].column);
            // The first of the three that would complete a line ends the placing; those already
            // placed stay.
            if (m_util->checkSwapMatch(chosen[k], other)) break;
            swapSprite(chosen[k], other);
        }
    }

    for (size_t k = 0; k < record.size(); ++k) {
        const SwapGrid& grid = record[k];
        MosaroSprite* first = pieceAt(grid.firstRow, grid.firstColumn);
        MosaroSprite* second = pieceAt(grid.secondRow, grid.secondColumn);
        // Tested again, because the three pieces placed above have changed the board the record
        // was made on.
        if (!first || !second || m_util->checkSwapMatch(first, second)) continue;
        swapSprite(first, second);
        // k counts skipped records as well. The loop ends with the first exchange made at k = 13
        // or later, so at most 14 are played.
        if (k >= 13) break;
    }
    return true;
}

// Lays the marker over the two pieces of the hint, centred between them and stretched over two
// cells along the row or column they share. Pieces at x = 64 and 192 put it at 128.
void GameLayer::ShowTipInfo() {
    if (!hintA || !hintB || !hintMarker) {
        eng::log("GameLayer::ShowTipInfo -- ERROR!");
        return;
    }
    const eng::Vec2 a = hintA->getPosition(), b = hintB->getPosition();
    hintMarker->setPosition(eng::Vec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f));
    if (hintA->getRow() == hintB->getRow())
        hintMarker->setPreferredSize(eng::Size(2 * CELL_SIZE, CELL_SIZE));
    else
        hintMarker->setPreferredSize(eng::Size(CELL_SIZE, 2 * CELL_SIZE));
    hintMarker->setVisible(true);
}

// Sends a flash over the board along its diagonals: pieces with the same sum of row and column
// light up together, the first after 2.05 seconds and each diagonal 0.05 seconds after the one
// before.
void GameLayer::showFlashScreen() {
    std::vector<char> flashed(pieces.size(), 0);
    auto flash = [this, &flashed](int row, int column, float delay) {
        // The second loop asks for rows below the board, such as 8 - (0 - 3) = 11, which are drawn
        // up to the last row. flashed then keeps a piece that was reached before from flashing
        // again.
        row = std::min(row, rows - 1);
        if (!isInBoard(row, column)) return;
        const int i = cellIndex(row, column);
        MosaroSprite* piece = pieces[i].get();
        if (!piece || flashed[i]) return;
        flashed[i] = 1;
        piece->runAction(eng::Sequence::create({eng::DelayTime::create(delay),
                                                eng::CallFunc::create([piece] { piece->lightup(); }),
                                                eng::DelayTime::create(0.05f),
                                                eng::CallFunc::create([piece] { piece->normal(); })}));
    };
    float delay = 2.0f;
    for (int k = 0; k < columns; ++k) {
        delay = 2.0f + 0.05f * static_cast<float>(k + 1);
        // Walks one diagonal from the top row down to the first column: for k = 2 the cells are
        // (0,2), (1,1) and (2,0).
        for (int r = 0; r <= k; ++r) flash(r, k - r, delay);
    }
    for (int a = 0; a < columns; ++a) {
        delay += 0.05f;
        for (int j = 0; j < columns; ++j) flash(8 - (j - a), j, delay);
    }
}


// ---- the target display and the item bar ----

// The item bar at z-order 1, its per-frame refresh and its armed item.
void GameLayer::createItemLayer() {
    itemLayer = ItemLayer::node(this);
    if (itemLayer) addChild(itemLayer.get(), 1);
}
void GameLayer::updateItemLayer() {
    if (itemLayer) itemLayer->update();
}
int GameLayer::armedItemIndex() const { return itemLayer ? itemLayer->getPreSelItemIndex() : -1; }
void GameLayer::cancelItemHighlights() {
    if (itemLayer) itemLayer->allItemNodeCancelHighlight(true);
}

void GameLayer::createTargetLayer() {
    // The three lowest of the four sorted star scores, and the third raised by a fifth as the
    // score that fills the bar.
    LevelRate rate;
    const std::vector<int>& stars = mosaroMap->starScores;
    // A level with fewer than three star scores hands over the default rates.
    if (stars.size() >= 3) {
        rate.oneStar = stars[0];
        rate.twoStar = stars[1];
        rate.threeStar = stars[2];
        // Cut to a whole number: a third star at 10001 gives 12001.
        rate.fullScore = static_cast<int>(stars[2] * 1.2);
    }
    targetLayer = TargetLayer::node(this, rate);
    if (targetLayer) addChild(targetLayer.get(), 2);
}

void GameLayer::resetTargetLayer() {
    if (targetLayer) targetLayer->updateTarget();
}

// ---- the tutorial ----

std::string GameLayer::getGuideFileName(int step) const {
    // Level 5, step 2 gives "newccb/guide/level5_2.ccbi".
    char file[64];
    std::snprintf(file, sizeof file, "newccb/guide/level%d_%d.ccbi", levelId, step);
    return file;
}

// Opens the overlay of the current step above everything else on the layer. False, for a layout
// that cannot be loaded, makes runIdleSteps end the tutorial.
bool GameLayer::openNextGuideStep() {
    const std::string file = getGuideFileName(guideStep);
    IntroLayer* overlay = IntroLayer::node(this, file.c_str(), GuideInfoLoader::guideKey(levelId, guideStep));
    if (!overlay) return false;
    eng::Vec2 p;
    // Both positions are optional: a step without one keeps the place its layout gives.
    if (m_util->getGuidePos(levelId, guideStep, p)) overlay->setMaskContainerPosition(p);
    if (m_util->getMask3Pos(levelId, guideStep, p)) overlay->setMask3Position(p);
    addChild(overlay, 1024);
    introLayer = overlay;
    return true;
}

// Tells the steps that ask for a tap or for moving on from those that ask for a swap. mustTapCell
// is set in each case and is true for a tap step; a step missing from the table gives false for
// both.
bool GameLayer::isTouchContinueGuide(bool& mustTapCell) const {
    const GUIDESTEP* row = findGuideStep(levelId, guideStep);
    mustTapCell = row && row->kind == GuideKind::Tap;
    return row && (row->kind == GuideKind::Tap || row->kind == GuideKind::Continue);
}

// Gives the world position where a two-part item lesson expects the tap: in state 1 the item's
// slot in the bar, afterwards a point on the board, measured by dy from its upper edge. (0, 0)
// stands for no such place.
eng::Vec2 GameLayer::get2StepGuidePos() const {
    const GUIDEITEMLESSON* lesson = findGuideItemLesson(levelId);
    if (!introLayer || !introLayer->is2StepGuide() || !lesson) return eng::Vec2(0, 0);
    eng::Vec2 p;
    if (introLayer->getState() == 1) return m_util->getGuideAnchorPos(lesson->slot, p) ? p : eng::Vec2(0, 0);
    return boardNode->convertToWorldSpace(eng::Vec2(lesson->x, rows * CELL_SIZE + lesson->dy));
}

// Decides whether a touch goes on while a tutorial step is open. onTouchBegan carries on for
// GUIDE_TOUCH_NORMAL and drops the touch for the other two answers.
GameLayer::GuideTouch GameLayer::applyGuideTouchRules(const eng::Vec2& world, int row, int column) {
    if (introLayer->is2StepGuide()) {
        const eng::Vec2 d = world - get2StepGuidePos();
        const GUIDEITEMLESSON* lesson = findGuideItemLesson(levelId);
        bool inside = std::sqrt(d.x * d.x + d.y * d.y) < GUIDE_TAP_TOLERANCE;
        // The fork's lesson points at a whole row: a tap along it counts too.
        if (lesson && lesson->wideX > 0 && introLayer->getState() == 2)
            inside = inside || (std::fabs(d.x) < lesson->wideX && std::fabs(d.y) < lesson->wideY);
        if (!inside) return GUIDE_TOUCH_IGNORED;
        // Read before handleGuide, which moves the overlay on. The tap on the item bar ends here,
        // while the tap of the second half goes on as a normal touch, so that the armed item is
        // used on the piece below it.
        const bool firstHalf = introLayer->getState() == 1;
        handleGuide();
        return firstHalf ? GUIDE_TOUCH_TAKEN : GUIDE_TOUCH_NORMAL;
    }
    // Cleared before the lookup, so cells of an earlier step cannot stay behind; onTouchMoved
    // compares a swap with these two.
    guideCells[0] = GRID(0, 0);
    guideCells[1] = GRID(0, 0);
    GameLayerUtil::getGuideGrid(levelId, guideStep, guideCells[0], guideCells[1]);
    const GRID cell(row, column);
    bool mustTapCell = false;
    if (isTouchContinueGuide(mustTapCell)) {
        // A step that just continues takes no touch on this path, and a tap step takes just its
        // own cell.
        if (!mustTapCell || !(cell == guideCells[0])) return GUIDE_TOUCH_IGNORED;
        handleGuide();
        return GUIDE_TOUCH_NORMAL;
    }
    // A swap step lets the touch begin on either of its two cells; whether the drag leads to the
    // other one is checked in onTouchMoved.
    return cell == guideCells[0] || cell == guideCells[1] ? GUIDE_TOUCH_NORMAL : GUIDE_TOUCH_IGNORED;
}

// Moves the tutorial on after the expected action. A completed step is closed and the next number
// taken; otherwise the overlay is in the first half of an item lesson, so the lesson's item is
// selected in the bar and the overlay goes to its second half.
void GameLayer::handleGuide() {
    if (!guideActive || !introLayer) return;
    if (introLayer->isGuideCompleted()) {
        introLayer->removeFromParent();
        introLayer = nullptr;
        if (++guideStep > guideMoves) guideActive = false;
        // The board counts as busy for the moment and the idle clock starts over, so the next step
        // opens after more than half a second of stillness, when the result of this one has been
        // seen.
        busy = true;
        idleTime = 0;
        return;
    }
    if (const GUIDEITEMLESSON* lesson = findGuideItemLesson(levelId))
        if (itemLayer) itemLayer->guideSetSelItemIndex(lesson->item);
    introLayer->setStep2Guide();
}
