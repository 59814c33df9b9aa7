// The director drives the engine: one step(dt) per frame runs, in this order, the work handed
// over from other threads, the scheduler's updates and timers, the actions, a pending scene
// replacement, the drawing of the running scene through the renderer (if one is set), and the
// drain of the autorelease pool.
//
// Coordinates: node positions are in design points. The frame is the window (or screen) in
// pixels; the resolution policy decides how the design area maps onto it.
#pragma once

#include "base/RefPtr.h"
#include "base/Types.h"
#include "director/ResolutionPolicy.h"

#include <cstdint>
#include <memory>

namespace eng {

class ActionManager;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    // Made on first use. Inline: the game asks for it everywhere, many times a frame.
    static Director* getInstance() {
        static Director instance;
        return &instance;
    }

    // Starts the first scene at once (it enters the stage now). With a scene already running
    // it acts as replaceScene.
    void runWithScene(Scene* scene);
    // Takes effect at the next step (no transition): the old scene exits and is cleaned up,
    // the new one enters.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return m_runningScene.get(); }

    void step(float dt);

    // Paused: updates, timers and actions stop; drawing and the main-thread hand-off go on.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // The frame loop: while stopped (the application is in the background) a step does
    // nothing at all, not even the main-thread hand-off; starting it again resumes stepping.
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimationRunning() const { return m_animating; }
    // Whether the window backend shows the frame-rate statistics (off by default).
    void setDisplayStats(bool display) { m_displayStats = display; }
    bool isDisplayStats() const { return m_displayStats; }
    // Marks the engine as ended. The next step lets the running scene exit and go (not at once:
    // end() is typically called from a handler of that scene); later steps do nothing.
    void end();
    bool isEnded() const { return m_ended; }

    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }

    // The frame in pixels; changing it applies the design resolution again.
    void setFrameSize(const Size& size);
    const Size& getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }
    // The design size (for FixedWidth and FixedHeight, adapted to the frame's shape).
    Size getWinSize() const { return m_designSize; }
    // The part of the design area that shows in the frame, and where it starts.
    Size getVisibleSize() const { return m_visibleSize; }
    Vec2 getVisibleOrigin() const { return m_visibleOrigin; }
    // Pixels per design point.
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Where the design area lies in the frame, in pixels from the frame's bottom left.
    Rect getViewportRect() const { return m_viewport; }
    // A frame point (pixels, origin at the top left as windows report them) in design points.
    Vec2 convertFrameToDesign(const Vec2& framePoint) const;

    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    // Not owned; null draws nothing. The default is a headless renderer owned by the director.
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    Renderer* getRenderer() const { return m_renderer; }

    // Time jump: see ActionManager. Every running action completes at the next action update.
    void setTimeJump(bool jump);
    bool isTimeJump() const;

    // Seconds of unpaused steps since the start (or the last reset).
    double getTotalTime() const { return m_totalTime; }
    uint64_t getTotalFrames() const { return m_frames; }

    // For tests and tools: drops the running and pending scenes, every schedule, action,
    // touch and keypad handler and queued work, and restores the default settings.
    void reset();

private:
    Director();
    ~Director();
    void setNextScene();
    void applyResolution();
    void clearScenes();

    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;
    RefPtr<Scene> m_runningScene;
    RefPtr<Scene> m_nextScene;
    std::unique_ptr<Renderer> m_defaultRenderer;
    Renderer* m_renderer = nullptr;

    bool m_paused = false;
    bool m_ended = false;
    bool m_animating = true;
    bool m_displayStats = false;
    double m_animationInterval = 1.0 / 60;
    double m_totalTime = 0;
    uint64_t m_frames = 0;

    Size m_frameSize;
    Size m_requestedDesignSize;
    Size m_designSize;
    Size m_visibleSize;
    Vec2 m_visibleOrigin;
    ResolutionPolicy m_policy = ResolutionPolicy::ShowAll;
    float m_scaleX = 1, m_scaleY = 1;
    Rect m_viewport;
};

} // namespace eng
