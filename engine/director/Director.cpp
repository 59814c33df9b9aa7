/*
 * Owns the scheduler, the action manager and the running scene, and drives them from step: queued
 * functions, timers, actions, scene change, drawing, then the pool. A scene change or an end asked
 * for during a frame is stored and carried out at a fixed point of a step, so handlers don't lose
 * their scene while they run. The resolution part derives scale, viewport and visible area from
 * the frame size, the design size and the policy, and has to run again when one of them changes.
 */
#include "director/Director.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "director/Scheduler.h"
#include "input/KeypadDispatcher.h"
#include "input/TouchDispatcher.h"
#include "render/HeadlessRenderer.h"
#include "scene/Scene.h"

#include <algorithm>

namespace eng {

namespace {
constexpr Size kDefaultFrameSize(640, 1136);
}

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()), m_actionManager(std::make_unique<ActionManager>()),
      m_defaultRenderer(std::make_unique<HeadlessRenderer>()), m_renderer(m_defaultRenderer.get()),
      m_frameSize(kDefaultFrameSize), m_requestedDesignSize(kDefaultFrameSize) {
    // Made first so they are destroyed after the director: layers still on the stage when
    // the process ends unregister from them while the director lets its scenes go.
    TouchDispatcher::getInstance();
    KeypadDispatcher::getInstance();
    AutoreleasePool::current();
    applyResolution();
}

Director::~Director() {
    // Scenes first: their nodes may still be registered with the scheduler and the manager.
    m_nextScene.reset();
    m_runningScene.reset();
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
}

// --- scenes ---

void Director::runWithScene(Scene* scene) {
    ENG_ASSERT(scene != nullptr, "Director::runWithScene: scene is null");
    if (!scene) return;
    if (m_runningScene) {
        replaceScene(scene);
        return;
    }
    // Stored before the enter calls, so a replaceScene made inside them is queued instead of
    // coming straight back here.
    m_runningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    ENG_ASSERT(scene != nullptr, "Director::replaceScene: scene is null");
    if (!scene) return;
    if (!m_runningScene) {
        runWithScene(scene);
        return;
    }
    // A second call before the change takes place replaces the scene queued by the first, which is
    // then never entered.
    m_nextScene = scene;
}

void Director::setNextScene() {
    // Taking the scene out of the member empties the queue, so step does not repeat the change on
    // the next frame.
    RefPtr<Scene> next = std::move(m_nextScene);
    RefPtr<Scene> old = std::move(m_runningScene);
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    // The new scene enters after the old one has exited and cleaned up. The local pointer keeps it
    // alive even if its own handlers change the members.
    m_runningScene = next;
    if (next) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
}

void Director::clearScenes() {
    m_nextScene.reset();
    RefPtr<Scene> old = std::move(m_runningScene);
    if (old) {
        // A scene that is not running gets no exit calls, but is still cleaned up.
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        old->cleanup();
    }
}

// --- the frame ---

void Director::step(float dt) {
    if (m_ended) {
        // Deferred from end(): the caller may have been one of the scene's own handlers.
        if (m_runningScene || m_nextScene) {
            clearScenes();
            AutoreleasePool::current().clear();
        }
        return;
    }
    if (!m_animating) return;
    ++m_frames;
    m_actionManager->beginFrame();
    m_scheduler->runFunctionsQueuedForMainThread();
    // A pause holds back the clock, timers and actions. Queued functions, scene changes and
    // drawing carry on.
    if (!m_paused) {
        m_totalTime += dt;
        m_scheduler->update(dt);
        m_actionManager->update(dt);
    }
    // Done after the updates and before drawing, so the new scene is drawn in the same frame in
    // which the old one leaves.
    if (m_nextScene) setNextScene();
    if (m_renderer && m_runningScene) {
        m_renderer->beginFrame();
        m_runningScene->visit(*m_renderer, AffineTransform());
        m_renderer->endFrame();
    }
    // Drained last, so objects autoreleased during the frame stay valid through the scene change
    // and the drawing.
    AutoreleasePool::current().clear();
}

void Director::pause() { m_paused = true; }
void Director::resume() { m_paused = false; }

void Director::end() { m_ended = true; }

void Director::setTimeJump(bool jump) { m_actionManager->setTimeJump(jump); }
bool Director::isTimeJump() const { return m_actionManager->isTimeJump(); }

// --- resolution ---

void Director::setFrameSize(const Size& size) {
    m_frameSize = size;
    applyResolution();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    ENG_ASSERT(width > 0 && height > 0, "Director::setDesignResolutionSize: the size must be positive");
    if (width <= 0 || height <= 0) return;
    m_requestedDesignSize = Size(width, height);
    m_policy = policy;
    applyResolution();
}

void Director::applyResolution() {
    const Size& frame = m_frameSize;
    Size design = m_requestedDesignSize;
    // Leaves the former values in place for an empty size, which would otherwise lead to a
    // division by zero.
    if (frame.width <= 0 || frame.height <= 0 || design.width <= 0 || design.height <= 0) return;
    float sx = frame.width / design.width;
    float sy = frame.height / design.height;
    // For a 400x400 design in an 800x400 frame, sx is 2 and sy is 1. ExactFit keeps both, NoBorder
    // takes 2 and ShowAll 1; FixedHeight takes 1 and widens the design to 800, FixedWidth takes 2
    // and lowers it to 200.
    switch (m_policy) {
    case ResolutionPolicy::ExactFit: break;
    case ResolutionPolicy::NoBorder: sx = sy = std::max(sx, sy); break;
    case ResolutionPolicy::ShowAll: sx = sy = std::min(sx, sy); break;
    case ResolutionPolicy::FixedHeight:
        sx = sy;
        design.width = frame.width / sx;
        break;
    case ResolutionPolicy::FixedWidth:
        sy = sx;
        design.height = frame.height / sy;
        break;
    }
    m_scaleX = sx;
    m_scaleY = sy;
    m_designSize = design;
    float viewW = design.width * sx, viewH = design.height * sy;
    // Centred in the frame. In that example ShowAll leaves 200 free on the left and right, while
    // NoBorder gives a view 800 high that starts at -200.
    m_viewport = Rect((frame.width - viewW) / 2, (frame.height - viewH) / 2, viewW, viewH);
    if (m_policy == ResolutionPolicy::NoBorder) {
        // The part of the design that the frame does not cut off: 400x200 in the example, with its
        // origin at y 100.
        m_visibleSize = Size(frame.width / sx, frame.height / sy);
    } else {
        m_visibleSize = design;
    }
    m_visibleOrigin = Vec2((design.width - m_visibleSize.width) / 2, (design.height - m_visibleSize.height) / 2);
}

Vec2 Director::convertFrameToDesign(const Vec2& framePoint) const {
    // Frame points count y from the top, design points from the bottom. With ShowAll in the same
    // example, frame point (300, 100) becomes (100, 300).
    float fromBottom = m_frameSize.height - framePoint.y;
    return Vec2((framePoint.x - m_viewport.origin.x) / m_scaleX, (fromBottom - m_viewport.origin.y) / m_scaleY);
}

// --- tests and tools ---

void Director::reset() {
    // Scenes go first, while the dispatchers, scheduler and action manager still hold what the
    // exit and cleanup handlers may want to unregister.
    clearScenes();
    m_actionManager->removeAllActions();
    m_actionManager->setTimeJump(false);
    m_actionManager->resetJumpedTime();
    m_scheduler->unscheduleAll();
    m_scheduler->clearQueuedFunctions();
    TouchDispatcher::getInstance()->reset();
    KeypadDispatcher::getInstance()->removeAllDelegates();
    m_renderer = m_defaultRenderer.get();
    m_paused = false;
    m_ended = false;
    m_animating = true;
    m_displayStats = false;
    m_animationInterval = 1.0 / 60;
    m_totalTime = 0;
    m_frames = 0;
    // Set directly instead of through the setters, so the resolution is worked out once, from a
    // complete set of values.
    m_frameSize = kDefaultFrameSize;
    m_requestedDesignSize = kDefaultFrameSize;
    m_policy = ResolutionPolicy::ShowAll;
    applyResolution();
    // Comes last to release what the steps above may have put in the pool.
    AutoreleasePool::current().clear();
}

} // namespace eng
