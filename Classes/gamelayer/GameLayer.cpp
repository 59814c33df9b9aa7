#include "gamelayer/GameLayer.h"

#include "BoardNode.h"
#include "JellySprite.h"
#include "MagicTerrainSprite.h"
#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "data/ParamInfoLoader.h"
#include "database/DBHandler.h"
#include "gamelayer/GameLayerAI.h"
#include "gamelayer/GameLayerEffect.h"
#include "gamelayer/GameLayerUseProp.h"
#include "gamelayer/GameLayerUtil.h"
#include "platform/AudioHelper.h"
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

int g_nLevel = 1;

namespace {
constexpr float CELL_SIZE = 128.0f;
constexpr float BOARD_SCALE = 0.6f;
constexpr const char* LAYOUT_BACKGROUND = "newccb/ui/GameBG.ccbi";
constexpr const char* LAYOUT_LEVEL_COMPLETE = "newccb/ui/levelcomplete.ccbi";
constexpr const char* HINT_PICTURE = "select.png";
} // namespace

GameLayer::GameLayer() = default;

GameLayer::~GameLayer() = default;

eng::Scene* GameLayer::scene(int level, bool plusFive) {
    GameLayer* layer = create(level, plusFive);
    if (!layer) return nullptr;
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layer);
    return scene;
}

GameLayer* GameLayer::create(int level, bool plusFive) {
    auto* layer = new GameLayer();
    if (!layer->init(level, plusFive)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GameLayer::init(int level, bool plusFive) {
    AudioHelper::getInstance().stopBackgroundMusic();
    AudioHelper::getInstance().playBackgroundMusic(sound::MUSIC_INGAME);
    if (!eng::Layer::init()) return false;
    clearLevelState();
    levelId = level;

    if (eng::Node* background = GameUtil::loadCCBNode(LAYOUT_BACKGROUND)) addChild(background, 0);

    g_nLevel = std::max(level, maxPlayLevel());

    char file[64];
    std::snprintf(file, sizeof file, "levels/level%d.tmx", level);
    mosaroMap = MosaroMap::create(file);
    if (!mosaroMap) {
        eng::log("GameLayer: level %d cannot be played (%s)", level, file);
        return false;
    }
    rows = mosaroMap->getRowCount();
    columns = mosaroMap->getColCount();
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
    boardNode->setPosition(eng::Vec2(std::floor(visible.width / 2), std::floor(visible.height / 2)));
    boardNode->setScale(BOARD_SCALE);
    addChild(boardNode.get(), 2);

    createTargetLayer();

    effectNode = eng::Node::create();
    effectNode->setAnchorPoint(boardNode->getAnchorPoint());
    effectNode->setContentSize(boardNode->getContentSize());
    effectNode->setPosition(boardNode->getPosition());
    effectNode->setScale(BOARD_SCALE);
    addChild(effectNode.get(), 3);
    createItemLayer();
    itemEffectNode = eng::Node::create();
    itemEffectNode->setPosition(eng::Vec2(
        boardNode->getPositionX(),
        boardNode->getPositionY() - boardNode->getContentSize().height * 0.5f * BOARD_SCALE - 60));
    itemEffectNode->setScale(BOARD_SCALE);
    addChild(itemEffectNode.get(), 3);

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
    guideActive = guideMoves > 0 && level >= maxPlayLevel();
    if (isBossLevel()) showBossFullHealth();

    setTouchEnabled(true);
    scheduleUpdate();
    recordLevelStart();
    showFlashScreen();
    return true;
}

void GameLayer::clearLevelState() {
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
    // The old board leaves the node tree first, so a reset level never piles up pieces.
    if (boardNode) {
        std::vector<eng::Node*> old;
        for (const auto& child : boardNode->getChildren()) {
            eng::Node* node = child.get();
            if (dynamic_cast<MosaroSprite*>(node) || dynamic_cast<JellySprite*>(node) ||
                dynamic_cast<MagicTerrainSprite*>(node) || (boss && node == boss.get()))
                old.push_back(node);
        }
        for (eng::Node* node : old) node->removeFromParent();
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
    mosaroMap->initGameLayer(this);
    resetTargetLayer();
}

bool GameLayer::isBossLevel() const { return levelId == 30 || levelId == 50 || levelId == 70 || levelId == 90; }

eng::Vec2 GameLayer::cellPosition(int row, int column) const {
    return eng::Vec2(CELL_SIZE * column + 64, CELL_SIZE * (rows - row) - 64);
}

MosaroSprite* GameLayer::pieceAt(int row, int column) const {
    return isInBoard(row, column) ? pieces[cellIndex(row, column)].get() : nullptr;
}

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
    if (point.x < 0 || point.y < 0) return true;
    const int row = rows - static_cast<int>(point.y / CELL_SIZE) - 1;
    const int column = static_cast<int>(point.x / CELL_SIZE);
    // Hand-off: the tutorial filter of an open tutorial step (built with the tutorial
    // overlay) decides here whether the touch may select.
    if (!isInBoard(row, column)) return true;
    selected = pieces[cellIndex(row, column)];
    if (selected) selected->playIdleAnimate(true);
    return true;
}

// Hand-off: the drag that starts a swap (built with touch input and swapping).
void GameLayer::onTouchMoved(eng::Touch* /*touch*/) {}

// Hand-off: an armed item or a tapped special (built with touch input and swapping).
void GameLayer::onTouchEnded(eng::Touch* /*touch*/) {}

// Hand-off: opens the pause dialog through the item bar's settings button (built with the
// item bar).
void GameLayer::onBackButtonPressedCallback() {}

// ---- the frame ----

void GameLayer::update(float dt) {
    if (!runEnding()) return;
    if (!runItemBarAndTimers(dt)) return;
    runRemovals();
    collectFrameTargets();
    runStableBoard(dt);
}

bool GameLayer::runEnding() {
    if (gameState != STATE_ENDING) return true;
    gameState = STATE_ENDED;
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
    busy = !isCollect2Enable();
    return true;
}

void GameLayer::runRemovals() {
    frameTargets.clear();
    frameTargets2.clear();
    const bool bossUnstable = isBossUnstable();
    const size_t cells = pieces.size();
    for (size_t i = 0; i < cells; ++i) {
        if (JellySprite* jelly = jellies[i].get()) {
            if (jelly->getIsNeedRemove()) {
                m_effect->showJellyBreakEffect(jelly->getRow(), jelly->getColumn());
                removeJellySprite(jelly);
            }
        }
        MosaroSprite* piece = pieces[i].get();
        if ((piece && piece->getUnStableFlag()) || bossUnstable) busy = true;
        if (piece && piece->getIsNeedRemove()) {
            // A bubble-covered bomb whose count ran out keeps its mark: the next frame, with
            // the bubble gone, sends it to the exploded queue.
            const bool keepMark = (piece->getAttributes() & FLAG_BUBBLE) && piece->isBomb() && piece->isFull();
            PieceRef hold(piece);
            removeMarkedSprite(piece);
            if (!keepMark) piece->setIsNeedRemove(false);
            busy = true;
        }
    }
}

void GameLayer::runStableBoard(float dt) {
    if (busy) {
        idleTime = 0;
        if (hintMarker) hintMarker->setVisible(false);
        touchActive = false;
        hintReady = false;
        return;
    }
    if (isCollect2Enable() && !pendingCollect.empty()) {
        std::map<std::string, PieceList> landed;
        landed.swap(pendingCollect);
        for (const auto& group : landed) collectTargetElements(group.second);
    }
    scanAndMarkMatches();
    if (explodedBombs.empty()) {
        dropClaims.clear();
        for (int row = rows - 2; row >= 0; --row) {
            for (int column = 0; column < columns; ++column) {
                MosaroSprite* piece = pieces[cellIndex(row, column)].get();
                if (piece && piece->canDrop()) drop(piece);
            }
        }
        dropNewElement();
    }
    if (busy) return;
    idleTime += dt;
    runIdleSteps();
}

void GameLayer::runIdleSteps() {
    if (zergAtDoor) gameState = STATE_ENDING;
    const bool finished = m_util->isTargetFinished();

    if (restMove == 0 && idleTime >= 0.2f) {
        if (finished) {
            AudioHelper::getInstance().playSoundEffect(sound::ACHIEVE_TARGET);
            won = true;
        }
        gameState = STATE_ENDING;
    }
    if (restMove > 0 && finished && idleTime >= 0.5f && gameState == STATE_PLAYING) {
        won = true;
        gameState = STATE_BONUS;
        AudioHelper::getInstance().playSoundEffect(sound::ACHIEVE_TARGET);
        showBanner(LAYOUT_LEVEL_COMPLETE, 3.0f);
        idleTime = 0;
        levelCompleteShown = true;
    }
    if (gameState == STATE_BONUS && (!levelCompleteShown || idleTime >= 2.0f)) {
        levelCompleteShown = false;
        if (!useAutoProp() && restMove > 0 && !busy && idleTime > 0.5f) {
            bonusStarted = true;
            restMoveToRowProp();
        }
    }

    if (gameState == STATE_PLAYING) {
        for (const PieceRef& piece : pieces)
            if (piece) piece->playIdleAnimate(false);
        playBossIdleAnimation();
        if (deadCheckTime > 1.5f && idleTime > 1.0f && !guideActive && !shuffling) {
            deadCheckTime = 0;
            runDeadBoardCheck();
            if (gameState == STATE_ENDING) return;  // a jammed boss level is lost at once
        }
        if (idleTime > 2.0f && hintMarker && !hintMarker->isVisible() && levelTime > 10.0f && hintReady)
            ShowTipInfo();
    }

    if (guideActive && !finished && !introLayer && levelTime > 3.0f && idleTime > 0.5f) {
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
        bombStepList.clear();
    }
    if (hasBoss) {
        updateBossFrame();
        if (isBossDead()) {
            won = true;
            gameState = STATE_ENDING;
        } else if (bossPending && idleTime > 0.2f) {
            updateBossParam();
            bossPending = false;
            idleTime = 0;
        }
    }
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
        PieceRef tank = fullFishTanks.front();
        fullFishTanks.pop_front();
        m_useProp->useMiniFishTank(tank.get());
    }
    if (idleTime >= 0.25f && !explodedBombs.empty()) {
        PieceRef bomb = explodedBombs.front();
        explodedBombs.pop_front();
        bombs.erase(std::remove(bombs.begin(), bombs.end(), bomb), bombs.end());
        ++bombZeroCount;
        m_useProp->useBombZero(bomb.get());
        idleTime = 0;
    }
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
        eng::RefPtr<JellySprite>& cell = jellies[cellIndex(jelly->getRow(), jelly->getColumn())];
        if (cell.get() == jelly) cell = nullptr;
    }
    jelly->removeFromParent();
    addCollection(TYPE_JELLY, 1);
}

void GameLayer::initPathFinder(const std::vector<unsigned char>& grid, int /*width*/, int /*height*/) {
    pathMaze = grid;
    // Hand-off: sets up the zergs' A* map over the walk grid (built with the zergs).
}

// ---- hand-offs: operations the later rules fill in ----
// Each is called by the frame loop at its place; the bodies stay empty until the rules
// they belong to are built.

// Marking with neighbour damage (removal, scoring and target collection).
void GameLayer::markSpriteNeedRemove(MosaroSprite* /*piece*/) {}
// The per-frame removal rules of a marked piece (removal, scoring and target collection).
void GameLayer::removeMarkedSprite(MosaroSprite* /*piece*/) {}
// Collection of the frame's target groups (removal, scoring and target collection).
void GameLayer::collectFrameTargets() {}
// The flight of target pieces to the HUD (removal, scoring and target collection).
void GameLayer::collectTargetElements(const PieceList& /*list*/) {}
// Counting and score (removal, scoring and target collection).
void GameLayer::addCollection(const std::string& /*type*/, int /*n*/) {}
// The match scan with its erase sounds (match detection).
void GameLayer::scanAndMarkMatches() {}
// A piece's fall along its drop path (gravity and refill).
void GameLayer::drop(MosaroSprite* /*piece*/) {}
// The refill sweeps (gravity and refill).
void GameLayer::dropNewElement() {}
// Hint search, boss-level loss or the no-move banner and shuffle (dead boards).
void GameLayer::runDeadBoardCheck() {}
// The hint marker over hintA and hintB (dead boards and hints).
void GameLayer::ShowTipInfo() {}
// The level-start flash sweep (dead boards and hints).
void GameLayer::showFlashScreen() {}
// The next tutorial overlay (tutorial overlay).
bool GameLayer::openNextGuideStep() { return false; }
// Firing the board's specials in the bonus phase (level end).
bool GameLayer::useAutoProp() { return false; }
// Remaining moves into row specials (level end).
void GameLayer::restMoveToRowProp() {}
// The end of the level: records, dialogs, analytics (level end).
void GameLayer::gameOver() {}
// The eat-prop monsters' turn (eat-prop monsters).
void GameLayer::updateEatPropMonsters() {}
// Bombs on magic terrain become plain fish (bomb pieces).
void GameLayer::checkMagicTerrainBombs() {}
// The per-move count-down (bomb pieces).
void GameLayer::updateBombs() {}
// Refreshing the walk grid and moving the zergs (zergs).
void GameLayer::updateZergPos() {}
// Opening and closing the doors (zergs).
void GameLayer::updateZergEnd() {}
// Bringing new zergs from their spawn cells (zergs).
void GameLayer::updateZergRefreshParam() {}
// A BossSprite from the parameters' name, given a copy of them, passed to addBossSprite
// (bosses).
void GameLayer::createBoss(const BOSSPARAM& /*param*/) {}
// The boss's busy flag, defeat, per-frame step, attack rhythm and idle animation (bosses).
bool GameLayer::isBossUnstable() const { return false; }
bool GameLayer::isBossDead() const { return false; }
void GameLayer::updateBossFrame() {}
void GameLayer::updateBossParam() {}
void GameLayer::playBossIdleAnimation() {}
// The target HUD at z-order 2 with the level's score thresholds, the item bar at z-order 1,
// the level target pop-up at z-order 100 (HUD, item bar, in-level pop-ups).
void GameLayer::createTargetLayer() {}
void GameLayer::createItemLayer() {}
void GameLayer::updateItemLayer() {}
void GameLayer::resetTargetLayer() {}
void GameLayer::showBossFullHealth() {}
