// The application object: what the platform calls when the game starts, goes to the
// background and comes back. Both the desktop program and the Android start-up use it.
//
//   AppDelegate app;
//   eng::Director::getInstance()->setFrameSize(eng::Size(width, height)); // pixels
//   app.applicationDidFinishLaunching();   // design size, 60 fps, the splash scene runs
//   ... every frame: eng::Director::getInstance()->step(dt);
//   app.applicationDidEnterBackground();   // frame loop, music and effects paused
//   app.applicationWillEnterForeground();  // ... and resumed
//
// The Android renderer instead calls AppDelegate::surfaceReady(width, height) each time its
// GL surface is (re)created: the first call sets the frame size and launches; later calls
// (a new GL context) rebuild the engine's GPU state and post "event_come_to_foreground".
//
// Launching also connects the back key (eng::KeypadDispatcher) to BackButtonHandler.
#pragma once

#include "base/Types.h"

class AppDelegate {
  public:
    // Chooses the design size for the director's frame size, sets it (showing all of the
    // design area), switches the statistics off, sets 1/60 s frames and runs the splash
    // scene. True when the splash scene runs.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // The design size for a frame in pixels: 640 × 1136 and 768 × 1024 frames keep their
    // size, 1536 × 2048 becomes 768 × 1024, any other W × H is 640 wide and
    // min(1136, ⌊H ÷ W × 640⌋) high (computed in single precision).
    static eng::Size designSizeForFrame(const eng::Size& frame);

    // The Android renderer's start-up glue (see above).
    static void surfaceReady(int width, int height);
    // The application object surfaceReady made (nullptr before its first call).
    static AppDelegate* getRunningApplication();

    static constexpr const char* EVENT_COME_TO_FOREGROUND = "event_come_to_foreground";
};
