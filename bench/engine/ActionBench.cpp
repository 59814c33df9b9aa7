// How fast the action manager runs a board's worth of piece animations: stepped at 60 frames
// per second, and run out in one frame by the time-jump mode (what the automatic player does
// for every move).
#include "action/Actions.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>

using namespace eng;

namespace {

// One piece's typical life: a swap, a fall along a curve, a shrink and a call-back.
void startPieceAnimations(Scene* scene, int pieces, int* callbacks) {
    for (int i = 0; i < pieces; ++i) {
        Node* piece = Node::create();
        piece->setPosition(static_cast<float>(i % 9) * 128, static_cast<float>(i / 9) * 128);
        scene->addChild(piece);
        piece->runAction(Sequence::create({
            MoveBy::create(0.15f, Vec2(128, 0)),
            BezierBy::create(0.3f + 0.01f * (i % 7), BezierConfig{Vec2(0, -256), Vec2(20, -60), Vec2(-20, -200)}),
            Spawn::create({ScaleTo::create(0.2f, 0.1f), FadeOut::create(0.2f)}),
            CallFunc::create([callbacks] { ++*callbacks; }),
        }));
    }
}

void runBoard(benchmark::State& state, bool timeJump) {
    Director* director = Director::getInstance();
    const int pieces = static_cast<int>(state.range(0));
    int callbacks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        director->reset();
        director->setRenderer(nullptr);
        director->setTimeJump(timeJump);
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        startPieceAnimations(scene, pieces, &callbacks);
        state.ResumeTiming();
        while (director->getActionManager()->getNumberOfRunningActions() > 0) director->step(1.0f / 60);
    }
    director->reset();
    benchmark::DoNotOptimize(callbacks);
    state.SetItemsProcessed(state.iterations() * pieces);
}

void BM_ActionsAt60Fps(benchmark::State& state) { runBoard(state, false); }
void BM_ActionsTimeJump(benchmark::State& state) { runBoard(state, true); }

} // namespace

BENCHMARK(BM_ActionsAt60Fps)->Arg(81)->Arg(400);
BENCHMARK(BM_ActionsTimeJump)->Arg(81)->Arg(400);
