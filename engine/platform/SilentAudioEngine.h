// The audio backend of tests, tools and machines without sound: nothing is heard, but the
// music and effect state behaves as with a real backend (what plays, what is paused, the
// volumes, the loaded data) and every call is recorded with its path, loop flag and the
// volume it ran at, so tests can assert what was played and how loud.
// A silent effect that does not loop ends as soon as it starts; a looping one plays until
// it is stopped.
#pragma once

#include "platform/AudioEngine.h"

#include <map>
#include <set>
#include <vector>

namespace eng {

class SilentAudioEngine : public AudioEngine {
  public:
    struct Call {
        std::string op;   // the name of the operation, e.g. "playEffect"
        std::string path; // the file, empty for operations without one
        bool loop = false;
        float volume = 0; // a play: the volume of its channel; a volume change: the new volume
        unsigned id = 0;  // the effect id of playEffect, stopEffect, pauseEffect, resumeEffect
    };

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop = true) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void rewindBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return m_musicPlaying && !m_musicPaused; }
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return m_musicVolume; }

    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop = false) override;
    void stopEffect(unsigned id) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return m_effectsVolume; }

    const std::vector<Call>& getCalls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    // State for assertions.
    const std::string& getBackgroundMusicPath() const { return m_musicPath; }
    bool isBackgroundMusicPaused() const { return m_musicPlaying && m_musicPaused; }
    bool isMusicLoaded(const std::string& path) const { return m_loadedMusic.count(path) != 0; }
    bool isEffectLoaded(const std::string& path) const { return m_loadedEffects.count(path) != 0; }
    // Looping effects still playing (paused ones included), by id.
    bool isEffectPlaying(unsigned id) const { return m_loopingEffects.count(id) != 0; }
    bool isEffectPaused(unsigned id) const;
    size_t getPlayingEffectCount() const { return m_loopingEffects.size(); }

  private:
    void record(const char* op, const std::string& path = "", bool loop = false, float volume = 0,
                unsigned id = 0);

    std::vector<Call> m_calls;
    std::set<std::string> m_loadedMusic, m_loadedEffects;
    std::string m_musicPath;
    bool m_musicPlaying = false;
    bool m_musicPaused = false;
    bool m_musicLoop = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
    unsigned m_nextEffectId = 1;
    std::map<unsigned, bool> m_loopingEffects; // id -> paused
};

} // namespace eng
