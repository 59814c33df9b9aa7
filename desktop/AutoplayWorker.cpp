/*
 * Plays one level's automatic series inside a worker process and turns it into a LevelOutcome,
 * either statistics or a message saying why the level cannot be played. setUpProcess comes first,
 * because playLevel relies on the search paths, audio engine, log sink and parameter table it puts
 * in place. After that playLevel can run for one level after another, resetting the shared
 * director around each. The log sink stays installed throughout, and g_capturing decides which
 * lines are kept for a failure message.
 */
#include "AutoplayWorker.h"

#include "ZelvoConfig.h"
#include "data/ParamInfoLoader.h"
#include "gamelayer/GameLayer.h"
#include "gamelayer/GameLayerUtil.h"
#include "scene/CustomerShaders.h"

#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "director/Director.h"
#include "director/ResolutionPolicy.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/QuietAudioEngine.h"
#include "scene/Scene.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Log lines of the game while a level is being loaded, for the message that names why it
// cannot be played; lines of the plays themselves are dropped.
std::vector<std::string> g_loadLog;
bool g_capturing = false;

void collectLog(const std::string& line) {
    // Only the first 16 lines are kept, so a level that logs heavily cannot swell the message.
    if (g_capturing && g_loadLog.size() < 16) g_loadLog.push_back(line);
}

// Joins the captured lines with "; " and drops those that start with "Assert failed" or contain "
// function:". Captured "a", "Assert failed: x", "b" gives "a; b"; nothing usable gives "", and
// playLevel then leaves out the brackets.
std::string joinedLoadLog() {
    std::string text;
    for (const std::string& line : g_loadLog) {
        if (line.rfind("Assert failed", 0) == 0 || line.find(" function:") != std::string::npos) continue;
        if (!text.empty()) text += "; ";
        text += line;
    }
    return text;
}

LevelOutcome failed(int level, const std::string& why) {
    LevelOutcome out;
    out.level = level;
    out.error = "level " + std::to_string(level) + ": " + why;
    return out;
}

} // namespace

namespace autoplay {

void setUpProcess(const AutoplayOptions& options) {
    // The caller's folders go ahead of the bundled ones, so a designer's copy of a file wins. The
    // paths must be set before the loaders below run.
    std::vector<std::string> paths = options.assets;
    paths.push_back(ZELVO_BUNDLED_ASSETS);
    paths.push_back(ZELVO_SOURCE_ASSETS);
    eng::FileUtils::getInstance().setSearchPaths(paths);
    if (!options.data.empty()) eng::FileUtils::getInstance().setWritablePath(options.data);
    eng::AudioEngine::setInstance(std::make_unique<eng::QuietAudioEngine>());
    eng::setLogSink(collectLog);
    eng::setLogQuiet(true);  // stderr belongs to the progress bar and the error messages
    g_capturing = true;
    g_loadLog.clear();
    ParamInfoLoader::getInstance().init();
    CustomerShaders::getInstance().init();
    g_capturing = false;
    // What the start-up made for the caches outside any frame is theirs now.
    eng::AutoreleasePool::current().clear();
}

// The arithmetic is unsigned, so overflow wraps and a negative seed is valid too. Seed 1 with
// level 2 starts from 0x9E3779B97F4A7C15 + 2, which the shifts and multiplications then scatter.
long levelSeed(long seed, int level) {
    // splitmix64 of the pair: neighbouring seeds and levels give unrelated series.
    uint64_t z = static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(level);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The mask clears the sign bit, keeping the result non-negative in a 64-bit long.
    return static_cast<long>(z & 0x7fffffffffffull);
}

LevelOutcome playLevel(int level, const AutoplayOptions& options, long seed,
                       const std::function<void(int plays)>& progress) {
    char file[64];
    std::snprintf(file, sizeof file, "levels/level%d.tmx", level);
    const ParamInfoLoader& table = ParamInfoLoader::getInstance();
    // These checks run before the director is touched, and the row's existence is settled before
    // its moves are read.
    if (!table.hasLevel(level))
        return failed(level, std::string("no row for it in the parameter table ") + ParamInfoLoader::FILE_NAME +
                                 " (missing or damaged)");
    if (table.getParamInfoConfig(level).moves <= 0)
        return failed(level, std::string("its row in the parameter table ") + ParamInfoLoader::FILE_NAME +
                                 " grants no moves");
    if (!eng::FileUtils::getInstance().isFileExist(file))
        return failed(level, std::string("the level file ") + file + " is missing");

    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setFrameSize(eng::Size(640, 960));
    director->setDesignResolutionSize(640, 960, eng::ResolutionPolicy::ShowAll);
    // Seeding per level, before the scene is built, keeps the random sequence independent of the
    // levels this process played earlier.
    srand48(levelSeed(seed, level));

    std::map<int, AIParamInfo> statistics;
    statistics[level].nLevelID = level;
    g_loadLog.clear();
    g_capturing = true;
    eng::Scene* scene = GameLayer::scene(level, statistics);
    g_capturing = false;
    if (!scene) {
        const std::string why = joinedLoadLog();
        director->reset();
        return failed(level, std::string("the level file ") + file + " cannot be played" +
                                 (why.empty() ? std::string() : " (" + why + ")"));
    }
    director->runWithScene(scene);
    auto* layer = dynamic_cast<GameLayer*>(scene->getChildren().front().get());
    layer->aiPlays = options.plays;
    // Holds progress by reference, so it must not outlive this call; it is detached again below.
    // An empty progress is allowed.
    layer->aiPlayFinished = [&progress](const AIParamInfo& info) {
        if (progress) progress(info.nTotalNum);
    };
    layer->AILoop();

    // Everything needed is copied out of the layer before the director's reset ends its scene.
    LevelOutcome out;
    out.level = level;
    out.ok = true;
    out.info = layer->aiParams[level];
    const std::vector<std::string> lines = layer->getUtil()->saveTestResult();
    out.line = lines.empty() ? std::string() : lines.front();
    layer->aiPlayFinished = nullptr;
    director->reset();
    return out;
}

} // namespace autoplay
