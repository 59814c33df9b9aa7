// Cost of the visual nodes on the headless path the automatic player and the tests take:
// drawing a board's worth of sprites and labels, simulating particles, laying out bitmap
// text, and reading image headers.
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/TextureCache.h"
#include "render/HeadlessRenderer.h"
#include "scene/BMFontConfiguration.h"
#include "scene/LabelBMFont.h"
#include "scene/ParticleSystem.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrameCache.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kDir = std::string(ZELVO_TEST_FIXTURES) + "/engine/";

void useFixtures() {
    // The library can call a benchmark function several times while it settles the iteration
    // count, and three benchmarks share this helper. The static flag keeps the search path from
    // being added again on each call.
    static bool done = false;
    if (!done) eng::FileUtils::getInstance().addSearchPath(kDir, true);
    done = true;
}

// A 9 x 9 board: one sprite from a sheet and one bitmap label per cell, drawn each frame.
void BM_DrawBoardOfSpritesAndLabels(benchmark::State& state) {
    useFixtures();
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    eng::RefPtr<eng::Node> board = eng::Node::create();
    for (int i = 0; i < 81; ++i) {
        // Even cells take the trimmed frame and odd ones the plain frame: 41 and 40 of the 81.
        eng::Sprite* cell = eng::Sprite::createWithSpriteFrameName(i % 2 ? "white.png" : "trimmed.png");
        // Places the sprite at the middle of a 128-unit cell: i = 10 is column 1, row 1, so it
        // lands at (192, 192).
        cell->setPosition(float(i % 9) * 128 + 64, float(i / 9) * 128 + 64);
        board->addChild(cell);
        eng::LabelBMFont* label = eng::LabelBMFont::create("AB", "font.fnt");
        cell->addChild(label);
    }
    eng::HeadlessRenderer renderer;
    for (auto _ : state) {
        renderer.beginFrame();
        board->visit(renderer, eng::AffineTransform());
        renderer.endFrame();
        benchmark::DoNotOptimize(renderer.getRecords().size());
    }
    // 162 is 81 sprites plus 81 labels, so the rate counts nodes drawn, not frames.
    state.SetItemsProcessed(state.iterations() * 162);
    // The reference is dropped before the pool is cleared, so that neither keeps the nodes alive
    // into the next benchmark.
    board.reset();
    eng::AutoreleasePool::current().clear();
}
BENCHMARK(BM_DrawBoardOfSpritesAndLabels);

void BM_ParticleUpdate(benchmark::State& state) {
    useFixtures();
    eng::ParticleConfig config;
    config.maxParticles = int(state.range(0));
    // A life of 1000 seconds lasts about 60000 steps of 1/60 s, so the timed updates mostly move
    // live particles instead of replacing expired ones.
    config.life = 1000;
    // At this rate the one-second warm-up below asks for a million particles, far above the 100 or
    // 1000 allowed, so the system starts full.
    config.emissionRate = 1e6f;
    config.speed = 50;
    config.angleVariance = 180;
    config.gravity = eng::Vec2(0, -10);
    eng::RefPtr<eng::ParticleSystem> system = eng::ParticleSystem::createWithConfig(config);
    system->update(1.0f); // fill it
    for (auto _ : state) {
        system->update(1.0f / 60);
        benchmark::DoNotOptimize(system->getParticles().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    system.reset();
    eng::AutoreleasePool::current().clear();
}
BENCHMARK(BM_ParticleUpdate)->Arg(100)->Arg(1000);

void BM_BitmapLabelLayout(benchmark::State& state) {
    useFixtures();
    eng::RefPtr<eng::LabelBMFont> label = eng::LabelBMFont::create("", "font.fnt", 120);
    const std::string texts[2] = {"AB AV BA AB AV BA AB AV BA AB", "BA AB VA BA AB VA BA AB VA BA"};
    int i = 0;
    for (auto _ : state) {
        // The index flips 1, 0, 1, 0, so each call passes a text different from the last and the
        // layout cannot be skipped as unchanged.
        label->setString(texts[i ^= 1]);
        benchmark::DoNotOptimize(label->getContentSize());
    }
    label.reset();
    eng::AutoreleasePool::current().clear();
}
BENCHMARK(BM_BitmapLabelLayout);

void BM_ReadImageHeader(benchmark::State& state) {
    // The full path is built from kDir, which ends in a slash, so this benchmark does not need the
    // search path from useFixtures.
    const std::string path = kDir + "sheet_64x32.png";
    for (auto _ : state) {
        eng::ImageHeader header;
        benchmark::DoNotOptimize(eng::Image::readFileHeader(path, header));
    }
}
BENCHMARK(BM_ReadImageHeader);

} // namespace
