// Cost of the views the board builds all the time, headless, assets fixed as in automatic
// plays: a new piece (MosaroSprite::node, its view read from the piece's layout), and the
// removal effects read from their layouts. Each iteration builds one view and lets it go at
// the end of the batch, so building and destroying are both measured.
#include "ElementDefine.h"
#include "MosaroSprite.h"
#include "utils/GameUtil.h"

#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "director/Director.h"
#include "director/ResolutionPolicy.h"
#include "platform/FileUtils.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void setStage() {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setFrameSize(eng::Size(640, 960));
    director->setDesignResolutionSize(640, 960, eng::ResolutionPolicy::ShowAll);
    eng::FileUtils::getInstance().setSearchPaths({std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
    eng::FileUtils::getInstance().setAssetsFixed(true);
}

void unsetStage() {
    eng::AutoreleasePool::current().clear();
    eng::FileUtils::getInstance().setAssetsFixed(false);
    eng::Director::getInstance()->reset();
}

constexpr int kBatch = 64;

void BM_NewPieceView(benchmark::State& state) {
    setStage();
    const std::vector<std::string> types = {"element1", "element2", "element3", "element4", "element5"};
    std::vector<MOSAROELEMENT> elements;
    for (const std::string& t : types) {
        MOSAROELEMENT e;
        e.type = t;
        e.attributes = attrMaskOfType(t);
        elements.push_back(e);
    }
    for (const MOSAROELEMENT& e : elements) // files parsed, pictures and programs loaded
        MosaroSprite::node(e, 1, 1, 0, ROWCOL_COLUMN);
    eng::AutoreleasePool::current().clear();
    size_t i = 0;
    int inBatch = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MosaroSprite::node(elements[i++ % elements.size()], 1, 1, 0, ROWCOL_COLUMN));
        if (++inBatch == kBatch) {
            eng::AutoreleasePool::current().clear();
            inBatch = 0;
        }
    }
    unsetStage();
}
BENCHMARK(BM_NewPieceView);

// The removal effects: the made special's particles and the medicine bottle's particles.
void BM_RemovalEffectView(benchmark::State& state) {
    setStage();
    const std::vector<std::string> layouts = {"newccb/particle/createProp.ccbi", "newccb/particle/mofaping.ccbi"};
    for (const std::string& layout : layouts)
        GameUtil::loadCCBNode(layout);
    eng::AutoreleasePool::current().clear();
    size_t i = 0;
    int inBatch = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GameUtil::loadCCBNode(layouts[i++ % layouts.size()]));
        if (++inBatch == kBatch) {
            eng::AutoreleasePool::current().clear();
            inBatch = 0;
        }
    }
    unsetStage();
}
BENCHMARK(BM_RemovalEffectView);

} // namespace
