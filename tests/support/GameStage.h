// The stage the game's tests play on: the director reset (no scene, schedules, actions or
// handlers left from the test before), a 640 x 960 window showing the whole 640 x 960 design,
// and a fresh silent audio engine that records what is played.
#pragma once

#include "director/Director.h"
#include "platform/AudioEngine.h"
#include "platform/SilentAudioEngine.h"

#include <memory>

namespace testsupport {

// Sets the stage; the silent audio engine installed (owned by the audio engine's slot).
inline eng::SilentAudioEngine* resetGameStage() {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setFrameSize(eng::Size(640, 960));
    director->setDesignResolutionSize(640, 960, eng::ResolutionPolicy::ShowAll);
    auto audio = std::make_unique<eng::SilentAudioEngine>();
    eng::SilentAudioEngine* recorder = audio.get();
    eng::AudioEngine::setInstance(std::move(audio));
    return recorder;
}

} // namespace testsupport
