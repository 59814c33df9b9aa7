// The desktop audio backend: SDL_mixer plays the music (one track, streamed) and the effects
// (decoded once, mixed on free channels). Paths are resolved through the asset search paths.
// create() opens the audio device; without one it returns nullptr (logged) and the caller
// keeps the silent backend. A file that is missing or cannot be decoded is logged once and
// stays silent; the state (what plays, the volumes) behaves as if it had played.
#pragma once

#include "platform/AudioEngine.h"

#include <map>
#include <memory>
#include <string>

struct _Mix_Music;
struct Mix_Chunk;

namespace eng {

class SDLAudioEngine : public AudioEngine {
  public:
    static std::unique_ptr<SDLAudioEngine> create();
    ~SDLAudioEngine() override;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop = true) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void rewindBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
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

  private:
    SDLAudioEngine() = default;
    _Mix_Music* music(const std::string& path);
    Mix_Chunk* chunk(const std::string& path);
    // The channel an effect id still plays on, or -1.
    int channelOf(unsigned id) const;

    std::map<std::string, _Mix_Music*> m_music;
    std::map<std::string, Mix_Chunk*> m_chunks;
    std::map<int, unsigned> m_channelIds; // channel -> effect id last started there
    std::string m_musicPath;
    bool m_musicPlaying = false;
    bool m_musicPaused = false;
    float m_musicVolume = 1;
    float m_effectsVolume = 1;
    unsigned m_nextId = 1;
};

} // namespace eng
