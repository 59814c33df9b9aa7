// `zelvo-window`: the game in a window (`zelvo` hands it every command line but `autoplay`),
// and `autoplay` (the automatic player) too. Without a display the game says so and plays
// level 1 automatically instead.
#include "Autoplay.h"
#include "Launch.h"
#include "Options.h"

#include "base/Log.h"
#include "director/Director.h"
#include "platform/AudioEngine.h"
#include "platform/AudioHelper.h"
#include "platform/sdl/SDLAudioEngine.h"
#include "platform/sdl/SDLWindow.h"
#include "scene/Scene.h"

#include <cstdio>
#include <string>
#include <vector>

// The exit status is 64 for a bad command line, 2 when the window does not open, 1 when the first
// scene cannot be built, and otherwise what the window's run or the automatic player returns.
int main(int argc, char** argv) {
    // Tested before parseOptions, since the automatic player takes its own arguments: those after
    // the program's name and this word.
    if (argc > 1 && std::string(argv[1]) == "autoplay")
        return runAutoplay(std::vector<std::string>(argv + 2, argv + argc));
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "zelvo: %s\n%s", error.c_str(), usageText());
        return 64;
    }
    if (options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    std::string reason;
    if (!eng::SDLWindow::hasDisplay(&reason)) {
        std::fprintf(stderr, "zelvo: no display to open a window on (%s); playing level 1 automatically instead\n",
                     reason.c_str());
        // Only the assets folder, the data folder and the seed carry over; a level, map or
        // screenshot request is dropped. A given seed of 7 alone makes the list 1, --seed, 7.
        std::vector<std::string> args = {"1"};
        if (!options.assets.empty()) args.insert(args.end(), {"--assets", options.assets});
        if (!options.data.empty()) args.insert(args.end(), {"--data", options.data});
        if (options.haveSeed) args.insert(args.end(), {"--seed", std::to_string(options.seed)});
        return runAutoplay(args);
    }

    launch::setUpFiles(options);
    // When no engine comes back, the current audio instance stays in place.
    if (auto audio = eng::SDLAudioEngine::create())
        eng::AudioEngine::setInstance(std::move(audio));

    // Stays 1 unless a scene is built and run.
    int status = 1;
    {
        // The inner block destroys the window before the audio engine is let go below.
        eng::SDLWindow window;
        eng::SDLWindow::Options windowOptions;
        windowOptions.width = options.width;
        windowOptions.height = options.height;
        windowOptions.screenshotPath = options.screenshot;
        windowOptions.screenshotAfter = options.after;
        windowOptions.background = eng::Color4F(0.04f, 0.12f, 0.22f, 1); // deep sea
        if (!window.open(windowOptions)) {
            std::fprintf(stderr, "zelvo: the window does not open\n");
            // This return skips the release at the end of main, so the engine is let go here too.
            eng::AudioEngine::setInstance(nullptr);
            return 2;
        }
        // Works from the director's frame size, so it follows the opening of the window and
        // precedes the first scene. A frame of 480 by 720 has ratio 1.5 and gives a design of 640
        // by 960.
        launch::setUpDirector();
        window.setBackgroundHandlers(
            [] {
                eng::Director::getInstance()->stopAnimation();
                eng::AudioEngine::getInstance()->pauseBackgroundMusic();
                eng::AudioEngine::getInstance()->pauseAllEffects();
            },
            [] {
                eng::Director::getInstance()->startAnimation();
                eng::AudioEngine::getInstance()->resumeBackgroundMusic();
                eng::AudioEngine::getInstance()->resumeAllEffects();
            });
        eng::Scene* scene = launch::firstScene(options);
        if (!scene) {
            std::fprintf(stderr, "zelvo: the first scene cannot be built\n");
        } else {
            eng::Director::getInstance()->runWithScene(scene);
            status = window.run();
        }
        // Every node goes before the window and its GL context.
        eng::Director::getInstance()->reset();
    }
    eng::AudioEngine::setInstance(nullptr);
    return status;
}
