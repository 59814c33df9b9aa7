// Throughput of the automatic player on one core: whole series of automatic plays through
// GameLayer::AILoop, headless, with every delay removed, as `zelvo autoplay` runs them.
//  - BM_PlainBoardSeries: a 9 x 9 board of plain fish in five colours (level 81 of the match
//    test levels) whose target no play can reach, so every play uses all of its 100 moves;
//    reported as moves per second (items_per_second).
//  - BM_ShippedLevelSeries: a typical shipped level (25: two colours of fish to collect and
//    twelve pieces of ice to break, no tutorial), reported as plays per second and the
//    time of the whole series.
// Each iteration is one series of the given number of plays (1000 by default) on a fresh
// layer; the layer is built before the timer starts.
#include "data/ParamInfoLoader.h"
#include "gamelayer/AIParamInfo.h"
#include "gamelayer/GameLayer.h"

#include "base/Log.h"
#include "director/Director.h"
#include "director/ResolutionPolicy.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/QuietAudioEngine.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

void useAssets(const std::vector<std::string>& paths) {
    eng::FileUtils::getInstance().setSearchPaths(paths);
    ParamInfoLoader::getInstance().init();
}

GameLayer* openForSeries(int level, int plays) {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setFrameSize(eng::Size(640, 960));
    director->setDesignResolutionSize(640, 960, eng::ResolutionPolicy::ShowAll);
    eng::AudioEngine::setInstance(std::make_unique<eng::QuietAudioEngine>());
    std::map<int, AIParamInfo> statistics;
    statistics[level].nLevelID = level;
    eng::Scene* scene = GameLayer::scene(level, statistics);
    if (!scene)
        return nullptr;
    director->runWithScene(scene);
    auto* layer = dynamic_cast<GameLayer*>(scene->getChildren().front().get());
    if (layer)
        layer->aiPlays = plays;
    return layer;
}

// Runs one series per iteration; the moves and plays of all series are counted.
void runSeries(benchmark::State& state, int level) {
    eng::setLogQuiet(true);
    const int plays = static_cast<int>(state.range(0));
    int64_t moves = 0, played = 0, won = 0, frames = 0;
    srand48(20261223);
    for (auto _ : state) {
        state.PauseTiming();
        GameLayer* layer = openForSeries(level, plays);
        state.ResumeTiming();
        if (!layer) {
            state.SkipWithError("the level cannot be played");
            break;
        }
        layer->AILoop();
        const AIParamInfo& info = layer->aiParams.at(level);
        moves += info.movesUsedSum;
        played += info.nTotalNum;
        won += info.nWonAny;
        frames += static_cast<int64_t>(eng::Director::getInstance()->getTotalFrames());
        state.PauseTiming();
        eng::Director::getInstance()->reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(moves);
    state.counters["plays_per_second"] = benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
    state.counters["moves_per_play"] =
        benchmark::Counter(played ? static_cast<double>(moves) / static_cast<double>(played) : 0);
    state.counters["frames_per_move"] =
        benchmark::Counter(moves ? static_cast<double>(frames) / static_cast<double>(moves) : 0);
    state.counters["wins"] = benchmark::Counter(played ? static_cast<double>(won) / static_cast<double>(played) : 0);
    eng::Director::getInstance()->reset();
    eng::setLogQuiet(false);
}

void BM_PlainBoardSeries(benchmark::State& state) {
    useAssets({std::string(ZELVO_TEST_FIXTURES) + "/match", std::string(ZELVO_TEST_BINARY_DIR) + "/match-fixtures",
               std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
    runSeries(state, 81);
}
BENCHMARK(BM_PlainBoardSeries)->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ShippedLevelSeries(benchmark::State& state) {
    useAssets({std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
    runSeries(state, 25);
}
BENCHMARK(BM_ShippedLevelSeries)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
