// Series of automatic plays on one game layer: the frame loop runs as in a player's game,
// stepped by the director with time jumping (every running action completes at the next
// update), and the automatic player acts each time the board is idle. A play ends where a
// player's game would end or enter its bonus phase; the bonus is not played out but
// estimated (GameLayerAI::getRestTotalScore), and the play is counted by AIOver. Frames are
// not drawn while a series runs, and runs of still frames that only count time are run as
// one frame of their whole length, ending where the game's own frames would meet the next
// idle threshold.
#include "gamelayer/GameLayer.h"

#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "gamelayer/GameLayerAI.h"
#include "gamelayer/GameLayerUtil.h"
#include "scene/TargetLayer.h"

#include "base/Log.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "scene/Scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>
#include <string>

namespace {
// Automatic actions in a row without a swap after which a play counts as lost: the board
// was shuffled or specials fired this often and still no swap appeared.
constexpr int MAX_ACTIONS_WITHOUT_SWAP = 500;
// Frames after which a play that never ends counts as lost (an hour of game time).
constexpr int64_t MAX_FRAMES_PER_PLAY = 216000;

// What a frame may change on a still board: the pieces in the cells and their marks, the
// counters, the flags and queues of the after-move actions. Equal before and after a frame
// means the frame did nothing but count time. The cells' part is the board's generation,
// which moves on with every change the cells and pieces note (for the checks of
// verifySkips, a hash of the cells' content instead).
struct StillBoard {
    uint64_t cells = 0;
    int restMove = 0;
    int score = 0;
    int gameState = 0;
    unsigned flags = 0;
    size_t lists[6] = {};
    uint64_t collected = 0;
    std::string composeType;

    void take(const GameLayer& layer, uint64_t cellsPart) {
        cells = cellsPart;
        restMove = layer.restMove;
        score = layer.score;
        gameState = layer.gameState;
        flags = (layer.eatPropPending ? 1u : 0u) | (layer.bombsPending ? 2u : 0u) | (layer.zergsPending ? 4u : 0u) |
                (layer.bossPending ? 8u : 0u) | (layer.zergRefreshPending ? 16u : 0u) | (layer.shuffling ? 32u : 0u) |
                (layer.zergAtDoor ? 64u : 0u) | (layer.won ? 128u : 0u);
        const size_t now[6] = {layer.fullFishTanks.size(), layer.explodedBombs.size(), layer.pendingCollect.size(),
                               layer.zergs.size(), layer.bombs.size(), layer.eatPropMonsters.size()};
        std::copy(now, now + 6, lists);
        uint64_t h = 1469598103934665603ull;
        for (const auto& entry : layer.collected.numbered()) h = (h ^ static_cast<uint64_t>(*entry.second)) * 1099511628211ull;
        collected = h;
        if (composeType != layer.composeType) composeType = layer.composeType;
    }
    bool operator==(const StillBoard& o) const {
        return cells == o.cells && restMove == o.restMove && score == o.score && gameState == o.gameState &&
               flags == o.flags && std::equal(lists, lists + 6, o.lists) && collected == o.collected &&
               composeType == o.composeType;
    }
};

// The frame length that takes a still board's idle time to the value the game's own frames
// of AI_FRAME would give it on their first frame at or past the threshold `next`: the
// frames in between would only count time, and every comparison with a threshold comes out
// as frame by frame. AI_FRAME when that is the next frame anyway, and on the threshold,
// where a comparison "idle > threshold" turns true in the very next frame.
float stillStepLength(float idle, float next) {
    const float frame = GameLayer::AI_FRAME;
    float target = idle + frame;
    if (std::isinf(next) || target >= next) return frame;
    while (target < next) target += frame;
    float step = target - idle;
    for (int k = 0; k < 4 && idle + step < target; ++k) step = std::nextafter(step, 1.0f);
    for (int k = 0; k < 4 && idle + step > target; ++k) step = std::nextafter(step, 0.0f);
    return idle + step == target ? step : frame;
}

// Milliseconds on a steady clock since the first call in this process.
int aiClockMs() {
    using clock = std::chrono::steady_clock;
    static const clock::time_point origin = clock::now();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - origin).count());
}
} // namespace

eng::Scene* GameLayer::scene(int level, const std::map<int, AIParamInfo>& statistics) {
    auto* layer = new GameLayer();
    layer->aiMode = true;
    layer->aiParams = statistics;
    if (!layer->init(level, false)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    layer->beginAIPlay();
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layer);
    return scene;
}

void GameLayer::beginAIPlay() {
    aiAllowance = mosaroMap ? mosaroMap->getMoveCount() : 0;
    restMove = AI_START_MOVES;
    initialMoves = AI_START_MOVES;
    if (targetLayer) targetLayer->setRestMoveCount(restMove);
    m_aiActionsWithoutSwap = 0;
    m_aiPlayFrames = 0;
}

bool GameLayer::isAIIdle() const {
    return gameState == STATE_PLAYING && !busy && !shuffling && !zergAtDoor && idleTime >= 0.2f && restMove > 0 &&
           !bombsPending && !zergsPending && !(hasBoss && bossPending) && fullFishTanks.empty() &&
           explodedBombs.empty() && !m_util->isTargetFinished();
}

void GameLayer::AILoop() {
    eng::Director* director = eng::Director::getInstance();
    if (!isRunning()) {
        eng::log("GameLayer::AILoop -- level %d: the layer is not on the running scene", levelId);
        return;
    }
    const bool wasJumping = director->isTimeJump();
    director->setTimeJump(true);
    // Nobody watches a series: frames are not drawn at all while it runs.
    eng::Renderer* renderer = director->getRenderer();
    director->setRenderer(nullptr);
    // Nor do its assets change: file lookups and parsed files are answered from memory.
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const bool assetsWereFixed = files.areAssetsFixed();
    files.setAssetsFixed(true);
    const int start = aiClockMs();
    const auto record = aiParams.find(levelId);
    if (record != aiParams.end()) record->second.nTime = start;

    beginAIPlay();
    float dt = AI_FRAME;
    // The board as the frame before left it; not taken after the automatic player acted (its
    // swap keeps the next frame busy anyway), and then that frame runs as it is.
    // (The two pairs are swapped by their pointers: a frame's take writes every field.)
    StillBoard boards[4];
    StillBoard *before = &boards[0], *now = &boards[1], *fullBefore = &boards[2], *fullNow = &boards[3];
    now->take(*this, boardGeneration());
    if (verifySkips) fullNow->take(*this, cellsHash());
    bool boardTaken = true;
    for (;;) {
        std::swap(before, now);
        std::swap(fullBefore, fullNow);
        const bool beforeTaken = boardTaken;
        const float idleBefore = idleTime;
        director->step(dt);
        ++m_aiPlayFrames;
        // A still frame that only counted time is followed by the same until the idle time
        // reaches a threshold: those frames are run as one.
        now->take(*this, boardGeneration());
        boardTaken = true;
        const bool still = beforeTaken && !busy && gameState == STATE_PLAYING && idleTime > idleBefore;
        const bool onlyCounted = still && *now == *before;
        if (verifySkips) {
            // The generation tells a still frame as the content of the cells would.
            fullNow->take(*this, cellsHash());
            if (still) {
                ++skipChecks;
                if ((*fullNow == *fullBefore) != onlyCounted) ++skipMismatches;
            }
        }
        dt = AI_FRAME;
        // Targets reached with moves left: a player's game would convert the moves now; the
        // automatic play ends here and AIOver adds the estimate of that bonus.
        if (gameState == STATE_BONUS) gameState = STATE_ENDED;
        if (gameState != STATE_ENDED && m_aiPlayFrames > MAX_FRAMES_PER_PLAY) {
            eng::log("GameLayer::AILoop -- level %d: a play did not end after %lld frames; counted as lost", levelId,
                     static_cast<long long>(m_aiPlayFrames));
            won = false;
            gameState = STATE_ENDED;
        }
        if (gameState == STATE_ENDED) {
            if (AIOver()) break;
            beginAIPlay();
            now->take(*this, boardGeneration());
            if (verifySkips) fullNow->take(*this, cellsHash());
            continue;
        }
        if (!isAIIdle()) {
            if (onlyCounted) dt = stillStepLength(idleTime, nextIdleThreshold(idleTime));
            continue;
        }
        if (m_ai->updateAIOperation() == 1) {
            m_aiActionsWithoutSwap = 0;
        } else if (++m_aiActionsWithoutSwap > MAX_ACTIONS_WITHOUT_SWAP) {
            eng::log("GameLayer::AILoop -- level %d: no swap after %d actions; the play counts as lost", levelId,
                     MAX_ACTIONS_WITHOUT_SWAP);
            won = false;
            gameState = STATE_ENDED;
        }
        boardTaken = false;
    }
    director->setTimeJump(wasJumping);
    director->setRenderer(renderer);
    files.setAssetsFixed(assetsWereFixed);
    eng::log("AILOOP--Time: %.2f", (aiClockMs() - start) / 1000.0);
}

bool GameLayer::AIOver() {
    auto record = aiParams.find(levelId);
    if (record == aiParams.end()) {
        ENG_ASSERT(false, "GameLayer::AIOver() -- error!");
        // The play is still counted, in a record of its own level.
        AIParamInfo fresh;
        fresh.nLevelID = levelId;
        fresh.nTime = aiClockMs();
        record = aiParams.emplace(levelId, fresh).first;
    }
    AIParamInfo& info = record->second;
    ++info.nTotalNum;
    const int used = AI_START_MOVES - restMove;
    if (won) {
        ++info.nWonAny;
        const bool inAllowance = std::min(used, AI_START_MOVES - 1) <= aiAllowance;
        if (inAllowance) ++info.nWin;
        score += m_ai->getRestTotalScore();
        const int stars = std::clamp(m_util->getStarsByScore(score), 0, 3);
        int* const counts[4] = {&info.n0Stars, &info.n1Stars, &info.n2Stars, &info.n3Stars};
        ++*counts[stars];
        ++info.starsInAllowance[inAllowance ? stars : 0];
    } else {
        ++info.n0Stars;
        ++info.starsInAllowance[0];
    }
    info.movesUsedSum += used;
    info.scoreSum += score;
    if (aiPlayFinished) aiPlayFinished(info);

    if (info.nTotalNum < aiPlays) {
        resetGameLayerInfo();
        return false;
    }
    info.nTime = aiClockMs() - info.nTime;
    info.nLevelID = levelId;
    return true;
}

int GameLayer::debugSanSuiCoef() {
    int count = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            if (!pieceAt(row, column)) continue;
            if (pieceAt(row, column - 1) && pieceAt(row, column + 1)) ++count;
            if (pieceAt(row - 1, column) && pieceAt(row + 1, column)) ++count;
        }
    eng::log("debugSanSuiCoef --nLevelID: %d  sansuiCoef: %d", levelId, count);
    return count;
}
