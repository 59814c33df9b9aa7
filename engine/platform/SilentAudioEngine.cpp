/*
 * Keeps the bookkeeping of music and effects without playing a sound. Operations that change or
 * start something update the state and append a Call to one log, in call order; the query methods
 * leave no entry. Music is a single channel described by its path, loop flag, playing flag and
 * paused flag, while effects are tracked by id and only if they loop. Calls that have no effect on
 * the state, such as stopping an unknown id, are recorded all the same.
 */
#include "platform/SilentAudioEngine.h"

namespace eng {

void SilentAudioEngine::record(const char* op, const std::string& path, bool loop, float volume,
                               unsigned id) {
    m_calls.push_back(Call{op, path, loop, volume, id});
}

void SilentAudioEngine::preloadBackgroundMusic(const std::string& path) {
    m_loadedMusic.insert(path);
    record("preloadBackgroundMusic", path);
}

void SilentAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    m_loadedMusic.insert(path);
    m_musicPath = path;
    m_musicLoop = loop;
    // Silent music that does not loop is over at once, like a silent effect.
    m_musicPlaying = loop;
    m_musicPaused = false;
    record("playBackgroundMusic", path, loop, m_musicVolume);
}

void SilentAudioEngine::stopBackgroundMusic(bool releaseData) {
    // Recorded before the state changes. The path and loop flag are kept after a stop, so
    // rewindBackgroundMusic can start looping music again.
    record("stopBackgroundMusic", m_musicPath, false, m_musicVolume);
    if (releaseData)
        m_loadedMusic.erase(m_musicPath);
    m_musicPlaying = false;
    m_musicPaused = false;
}

void SilentAudioEngine::pauseBackgroundMusic() {
    record("pauseBackgroundMusic", m_musicPath, m_musicLoop, m_musicVolume);
    // Pausing counts only while music plays; otherwise a flag left over from a stopped track would
    // be set.
    if (m_musicPlaying)
        m_musicPaused = true;
}

void SilentAudioEngine::resumeBackgroundMusic() {
    record("resumeBackgroundMusic", m_musicPath, m_musicLoop, m_musicVolume);
    m_musicPaused = false;
}

void SilentAudioEngine::rewindBackgroundMusic() {
    record("rewindBackgroundMusic", m_musicPath, m_musicLoop, m_musicVolume);
    // Rewinding restarts stopped or paused music if it loops. Music played once would be over
    // again at once, so its state stays as it is.
    if (!m_musicPath.empty() && m_musicLoop) {
        m_musicPlaying = true;
        m_musicPaused = false;
    }
}

void SilentAudioEngine::setBackgroundMusicVolume(float volume) {
    // The clamped volume is what gets stored and recorded, not the value passed in.
    m_musicVolume = clampVolume(volume);
    record("setBackgroundMusicVolume", "", false, m_musicVolume);
}

void SilentAudioEngine::preloadEffect(const std::string& path) {
    m_loadedEffects.insert(path);
    record("preloadEffect", path);
}

void SilentAudioEngine::unloadEffect(const std::string& path) {
    m_loadedEffects.erase(path);
    record("unloadEffect", path);
}

unsigned SilentAudioEngine::playEffect(const std::string& path, bool loop) {
    m_loadedEffects.insert(path); // loaded on first use
    unsigned id = m_nextEffectId++;
    // Ids run 1, 2, 3 and so on. When the unsigned counter wraps round to 0 it moves on to 1, so 0
    // is never given out as an id.
    if (m_nextEffectId == 0)
        m_nextEffectId = 1;
    // Only a looping effect gets an entry, with false for not paused. The id of a one-shot effect
    // is returned too, but later calls with it find nothing to change.
    if (loop)
        m_loopingEffects[id] = false;
    record("playEffect", path, loop, m_effectsVolume, id);
    return id;
}

void SilentAudioEngine::stopEffect(unsigned id) {
    m_loopingEffects.erase(id);
    record("stopEffect", "", false, m_effectsVolume, id);
}

void SilentAudioEngine::pauseEffect(unsigned id) {
    // Uses find() because operator[] would add an entry for an unknown id, which would then count
    // as a playing effect.
    auto it = m_loopingEffects.find(id);
    if (it != m_loopingEffects.end())
        it->second = true;
    record("pauseEffect", "", false, m_effectsVolume, id);
}

void SilentAudioEngine::resumeEffect(unsigned id) {
    auto it = m_loopingEffects.find(id);
    if (it != m_loopingEffects.end())
        it->second = false;
    record("resumeEffect", "", false, m_effectsVolume, id);
}

bool SilentAudioEngine::isEffectPaused(unsigned id) const {
    auto it = m_loopingEffects.find(id);
    return it != m_loopingEffects.end() && it->second;
}

void SilentAudioEngine::stopAllEffects() {
    m_loopingEffects.clear();
    record("stopAllEffects", "", false, m_effectsVolume);
}

void SilentAudioEngine::pauseAllEffects() {
    for (auto& e : m_loopingEffects)
        e.second = true;
    record("pauseAllEffects", "", false, m_effectsVolume);
}

void SilentAudioEngine::resumeAllEffects() {
    for (auto& e : m_loopingEffects)
        e.second = false;
    record("resumeAllEffects", "", false, m_effectsVolume);
}

void SilentAudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = clampVolume(volume);
    record("setEffectsVolume", "", false, m_effectsVolume);
}

} // namespace eng
