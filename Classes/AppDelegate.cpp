/*
 * Picks a design resolution, starts the director on the splash scene, and pauses or resumes the
 * frame loop and audio as the platform switches the game out and in. On the surface-driven path,
 * s_application decides between a first launch and a rebuild: while it is empty, surfaceReady
 * launches, and afterwards it only restores GPU resources. The frame size must be set before
 * launching, because the design size is derived from it.
 */
#include "AppDelegate.h"

#include "platform/BackButtonHandler.h"
#include "scene/SplashLayer.h"

#include "director/Director.h"
#include "platform/AudioEngine.h"
#include "platform/NotificationCenter.h"
#include "platform/ShaderCache.h"
#include "platform/TextureCache.h"
#include "scene/Scene.h"

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<AppDelegate> s_application;
}

eng::Size AppDelegate::designSizeForFrame(const eng::Size& frame) {
    if (frame.width == 640.0f && frame.height == 1136.0f)
        return eng::Size(640, 1136);
    if (frame.width == 768.0f && frame.height == 1024.0f)
        return eng::Size(768, 1024);
    if (frame.width == 1536.0f && frame.height == 2048.0f)
        return eng::Size(768, 1024);
    // The negated comparisons also catch NaN, and they keep the division below away from zero.
    if (!(frame.width > 0) || !(frame.height > 0))
        return eng::Size(640, 1136);
    const float ratio = frame.height / frame.width;
    const float scaled = ratio * 640.0f;
    // A 1080 × 1620 frame gives 1.5 × 640 = 960. The inner min works on the float, so a huge ratio
    // is capped before the conversion to int.
    const int height = std::min(1136, static_cast<int>(std::min(scaled, 1136.0f)));
    return eng::Size(640, static_cast<float>(height));
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    const eng::Size design = designSizeForFrame(director->getFrameSize());
    director->setDesignResolutionSize(design.width, design.height, eng::ResolutionPolicy::ShowAll);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    BackButtonHandler::m_instance.connectToKeypad();
    eng::Scene* splash = SplashLayer::scene();
    if (!splash)
        return false;
    director->runWithScene(splash);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    eng::AudioEngine::getInstance()->pauseBackgroundMusic();
    eng::AudioEngine::getInstance()->pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    eng::AudioEngine::getInstance()->resumeBackgroundMusic();
    eng::AudioEngine::getInstance()->resumeAllEffects();
}

void AppDelegate::surfaceReady(int width, int height) {
    if (!s_application) {
        eng::Director::getInstance()->setFrameSize(
            eng::Size(static_cast<float>(width), static_cast<float>(height)));
        // Stored before launching, so getRunningApplication already returns the object while the
        // splash scene is being built.
        s_application = std::make_unique<AppDelegate>();
        s_application->applicationDidFinishLaunching();
        return;
    }
    // A new GL context: everything the GPU held is gone.
    eng::ShaderCache::getInstance()->reloadDefaultShaders();
    eng::TextureCache::getInstance()->reloadAllTextures();
    // Posted last, so observers run after the shader and texture reloads have been called.
    eng::NotificationCenter::getInstance()->postNotification(EVENT_COME_TO_FOREGROUND);
}

AppDelegate* AppDelegate::getRunningApplication() {
    return s_application.get();
}
