/*
 * Owns the single audio backend, creating a silent one on first use or when nullptr is installed;
 * setInstance destroys the previous backend, so pointers to it must not be kept.
 */
#include "platform/AudioEngine.h"
#include "platform/SilentAudioEngine.h"

namespace eng {

std::unique_ptr<AudioEngine> AudioEngine::m_instance;

AudioEngine* AudioEngine::getInstance() {
    if (!m_instance)
        m_instance = std::make_unique<SilentAudioEngine>();
    return m_instance.get();
}

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
    m_instance = engine ? std::move(engine) : std::make_unique<SilentAudioEngine>();
}

} // namespace eng
