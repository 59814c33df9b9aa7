// Example: an action sequence on a headless director.
//
// A fish swims along a Bézier curve, waits, grows back out of a shrink with a back-out
// bounce, and a call-back reports each stage with the frame it fired on. The same scene then
// runs again in time-jump mode, where one frame runs every action out in the same order.
// Prints what happens and exits 0 when both runs agree.
#include "action/Actions.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace eng;

namespace {

std::vector<std::string> play(bool timeJump) {
    Director* director = Director::getInstance();
    director->reset();
    director->setTimeJump(timeJump);
    std::vector<std::string> stages;
    auto report = [&stages, director](const char* what, Node* fish) {
        char line[160];
        // In time-jump mode the action manager's virtual clock says when a stage fired.
        double clock = director->isTimeJump() ? director->getActionManager()->getJumpedTime() : director->getTotalTime();
        std::snprintf(line, sizeof line, "%-8s frame %3llu  t=%.3f s  at (%.1f, %.1f) scale %.2f", what,
                      static_cast<unsigned long long>(director->getTotalFrames()), clock, fish->getPositionX(),
                      fish->getPositionY(), fish->getScaleX());
        std::printf("  %s\n", line);
        stages.push_back(what);
    };

    Scene* scene = Scene::create();
    director->runWithScene(scene);
    Node* fish = Node::create();
    fish->setPosition(64, 64);
    scene->addChild(fish);

    BezierConfig curve{Vec2(448, 320), Vec2(64, 320), Vec2(448, 64)};
    fish->runAction(Sequence::create({
        CallFuncN::create([&](Node* n) { report("start", n); }),
        BezierTo::create(0.5f, curve),
        CallFuncN::create([&](Node* n) { report("arrived", n); }),
        DelayTime::create(0.25f),
        Spawn::create({ScaleTo::create(0.15f, 0.5f), RotateBy::create(0.15f, 90)}),
        CallFuncN::create([&](Node* n) { report("shrunk", n); }),
        EaseBackOut::create(ScaleTo::create(0.3f, 1.0f)),
        CallFuncN::create([&](Node* n) {
            report("bounced", n);
            // Started from a call-back: begins where the call-back fired.
            n->runAction(Sequence::create({MoveBy::create(0.2f, Vec2(0, -128)), CallFuncN::create([&](Node* m) { report("dived", m); })}));
        }),
    }));

    int frames = 0;
    while (director->getActionManager()->getNumberOfRunningActions() > 0 && frames < 600) {
        director->step(1.0f / 60);
        ++frames;
    }
    std::printf("  %d frame(s), fish ends at (%.1f, %.1f)\n", frames, fish->getPositionX(), fish->getPositionY());
    director->reset();
    return stages;
}

} // namespace

int main() {
    std::printf("real time at 60 frames per second:\n");
    std::vector<std::string> real = play(false);
    std::printf("time jump:\n");
    std::vector<std::string> jumped = play(true);
    AutoreleasePool::current().clear();
    bool same = real == jumped && real.size() == 5;
    std::printf("%s\n", same ? "both runs fired the same stages in the same order" : "the runs differ");
    return same ? 0 : 1;
}
