// One frame of a full level (level 8: an 8 x 8 board of fish with bubbles, a row of ice,
// the board frame and cells): the update part of a director step, the drawing of the scene
// through the headless renderer, and the drawing through the OpenGL renderer into a real
// window (read back with glFinish so the GPU's work counts). The GL case needs a display
// (run under xvfb-run); without one it reports an error and the others still run.
#include "data/ParamInfoLoader.h"
#include "gamelayer/GameLayer.h"

#include "ZelvoConfig.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/SilentAudioEngine.h"
#include "platform/sdl/SDLWindow.h"
#include "render/HeadlessRenderer.h"
#include "render/sdl/GLRenderer.h"
#include "scene/Scene.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kLevel = 8;
constexpr float kFrame = 1.0f / 60;

// A running level scene on a 640 x 960 design area; the renderer stays as given.
eng::Scene* startLevel() {
    eng::FileUtils::getInstance().setSearchPaths({ZELVO_BUNDLED_ASSETS, ZELVO_SOURCE_ASSETS});
    ParamInfoLoader::getInstance().init();
    eng::AudioEngine::setInstance(std::make_unique<eng::SilentAudioEngine>());
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setFrameSize(eng::Size(480, 720));
    director->setDesignResolutionSize(640, 960, eng::ResolutionPolicy::ShowAll);
    srand48(7);
    eng::Scene* scene = GameLayer::scene(kLevel, false);
    if (!scene)
        return nullptr;
    director->runWithScene(scene);
    // Past the opening: pieces settled, idle animations running.
    director->setRenderer(nullptr);
    for (int i = 0; i < 120; ++i)
        director->step(kFrame);
    return scene;
}

void stop() {
    eng::Director::getInstance()->reset();
    eng::AutoreleasePool::current().clear();
}

void BM_LevelFrameUpdate(benchmark::State& state) {
    if (!startLevel()) {
        state.SkipWithError("level 8 does not load");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    director->setRenderer(nullptr); // the step's update part only
    for (auto _ : state)
        director->step(kFrame);
    stop();
}
BENCHMARK(BM_LevelFrameUpdate)->Unit(benchmark::kMicrosecond);

void BM_LevelFrameDrawHeadless(benchmark::State& state) {
    eng::Scene* scene = startLevel();
    if (!scene) {
        state.SkipWithError("level 8 does not load");
        return;
    }
    eng::HeadlessRenderer renderer;
    for (auto _ : state) {
        renderer.beginFrame();
        scene->visit(renderer, eng::AffineTransform());
        renderer.endFrame();
    }
    state.counters["draws"] = double(renderer.getRecords().size());
    stop();
}
BENCHMARK(BM_LevelFrameDrawHeadless)->Unit(benchmark::kMicrosecond);

void BM_LevelFrameDrawGL(benchmark::State& state) {
    if (!eng::SDLWindow::hasDisplay()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    eng::SDLWindow window;
    eng::SDLWindow::Options options;
    options.title = "Zelvo Story frame benchmark";
    if (!window.open(options)) {
        state.SkipWithError("the window does not open");
        return;
    }
    auto* renderer = static_cast<eng::GLRenderer*>(eng::Director::getInstance()->getRenderer());
    eng::Scene* scene = startLevel();
    if (!scene) {
        state.SkipWithError("level 8 does not load");
        return;
    }
    // Textures are uploaded on the first frame; that is not what a frame costs.
    renderer->beginFrame();
    scene->visit(*renderer, eng::AffineTransform());
    renderer->endFrame();
    glFinish();
    for (auto _ : state) {
        renderer->beginFrame();
        scene->visit(*renderer, eng::AffineTransform());
        renderer->endFrame();
        glFinish();
    }
    state.counters["batches"] = double(renderer->getBatchCount());
    stop();
}
BENCHMARK(BM_LevelFrameDrawGL)->Unit(benchmark::kMicrosecond);

} // namespace
