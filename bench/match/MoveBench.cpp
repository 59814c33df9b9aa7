// One complete move to rest on a 9 x 9 board (level 81 of the match test levels), headless,
// with every delay removed (the director's time jump), the way the automatic player plays:
// the hint search, the swap through the touch dispatch, and the frames until the board is
// still again. Reported as moves per second (items_per_second). A second benchmark measures
// the gravity queries' reachability: the plain walk against the per-pass table.
#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "BoardNode.h"
#include "data/ParamInfoLoader.h"
#include "gamelayer/GameLayer.h"
#include "gamelayer/GameLayerUtil.h"

#include "base/Log.h"
#include "director/Director.h"
#include "director/ResolutionPolicy.h"
#include "input/TouchDispatcher.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/SilentAudioEngine.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr float DT = 0.25f; // one frame of the headless player

GameLayer* startLevel(int level) {
    eng::FileUtils::getInstance().setSearchPaths({std::string(ZELVO_TEST_FIXTURES) + "/match",
                                                  std::string(ZELVO_TEST_BINARY_DIR) + "/match-fixtures",
                                                  std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
    ParamInfoLoader::getInstance().init();
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setFrameSize(eng::Size(640, 960));
    director->setDesignResolutionSize(640, 960, eng::ResolutionPolicy::ShowAll);
    director->setTimeJump(true);
    director->setRenderer(nullptr); // the automatic player draws nothing
    eng::FileUtils::getInstance().setAssetsFixed(true); // and its assets stay as they are
    eng::AudioEngine::setInstance(std::make_unique<eng::SilentAudioEngine>());
    srand48(20261223);
    eng::Scene* scene = GameLayer::scene(level, false);
    if (!scene)
        return nullptr;
    director->runWithScene(scene);
    return dynamic_cast<GameLayer*>(scene->getChildren().front().get());
}

// Steps until the board takes a touch and has a swap; the swap's two pieces. False when
// none comes within a few shuffles (a board clogged with unfired specials).
bool waitForSwap(GameLayer* layer, MosaroSprite*& a, MosaroSprite*& b) {
    for (int i = 0; i < 40; ++i) {
        eng::Director::getInstance()->step(DT);
        if (layer->busy || layer->idleTime < 0.2f || layer->shuffling)
            continue;
        if (layer->getUtil()->isMatch3Enable(a, b))
            return true;
    }
    return false;
}

void BM_MoveToRest(benchmark::State& state) {
    eng::setLogQuiet(true);
    GameLayer* layer = startLevel(81);
    if (!layer) {
        state.SkipWithError("level 81 cannot be played");
        return;
    }
    auto* touch = eng::TouchDispatcher::getInstance();
    int64_t moves = 0;
    for (auto _ : state) {
        MosaroSprite* a = nullptr;
        MosaroSprite* b = nullptr;
        // A fresh board every 100 moves, and whenever specials left unfired clog it.
        if (layer->restMove < layer->initialMoves - 100 || !waitForSwap(layer, a, b)) {
            state.PauseTiming();
            layer->resetGameLayerInfo();
            const bool ok = waitForSwap(layer, a, b);
            state.ResumeTiming();
            if (!ok) {
                state.SkipWithError("no swap on a fresh board");
                break;
            }
        }
        const eng::Vec2 from =
            layer->boardNode->convertToWorldSpace(layer->cellPosition(a->getRow(), a->getColumn()));
        const eng::Vec2 d(static_cast<float>(b->getColumn() - a->getColumn()) * 40,
                          static_cast<float>(a->getRow() - b->getRow()) * 40);
        touch->touchBegan(1, from);
        touch->touchMoved(1, from + d);
        touch->touchEnded(1, from + d);
        // To rest: the frames until the board is still again.
        do {
            eng::Director::getInstance()->step(DT);
        } while (layer->busy);
        ++moves;
    }
    state.SetItemsProcessed(moves);
    eng::FileUtils::getInstance().setAssetsFixed(false);
    eng::Director::getInstance()->reset();
    eng::setLogQuiet(false);
}
BENCHMARK(BM_MoveToRest)->Unit(benchmark::kMicrosecond);

// Every cell's reachability on the 9 x 9 board with a band of ice across its middle.
void BM_Reachability(benchmark::State& state) {
    eng::setLogQuiet(true);
    GameLayer* layer = startLevel(81);
    if (!layer) {
        state.SkipWithError("level 81 cannot be played");
        return;
    }
    for (int c = 1; c < layer->columns; c += 2) {
        MosaroSprite* ice = MosaroSprite::node({"ice", FLAG_ICE}, 4, c, 4, ROWCOL_NONE);
        layer->boardNode->addChild(ice);
        layer->pieces[layer->cellIndex(4, c)] = ice;
    }
    const bool cached = state.range(0) != 0;
    GameLayerUtil* util = layer->getUtil();
    for (auto _ : state) {
        util->beginDropPass();
        int reached = 0;
        for (int r = 0; r < layer->rows; ++r)
            for (int c = 0; c < layer->columns; ++c)
                reached += cached ? util->isNotDeathCornerCached(r, c) : util->isNotDeathCorner(r, c);
        benchmark::DoNotOptimize(reached);
    }
    state.SetItemsProcessed(state.iterations() * layer->rows * layer->columns);
    eng::Director::getInstance()->reset();
    eng::setLogQuiet(false);
}
BENCHMARK(BM_Reachability)->Arg(0)->Arg(1);

} // namespace
