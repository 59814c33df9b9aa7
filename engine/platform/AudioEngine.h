// Background music and sound effects behind one interface; the backend is chosen at
// start-up with setInstance. Without a choice the silent backend is used, which plays
// nothing but keeps the same state and records every call.
// Volumes are in [0, 1]; values outside are clamped.
#pragma once

#include <memory>
#include <string>

namespace eng {

class AudioEngine {
  public:
    virtual ~AudioEngine() = default;

    // The backend in use (the silent one unless another was installed).
    static AudioEngine* getInstance();
    // Installs a backend; nullptr goes back to a new silent backend.
    static void setInstance(std::unique_ptr<AudioEngine> engine);

    // Music: one track at a time.
    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop = true) = 0;
    // Stops the music; with releaseData its data is dropped as well.
    virtual void stopBackgroundMusic(bool releaseData = false) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void rewindBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;

    // Effects: each play returns an id (never 0) for stopping, pausing or resuming it.
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual unsigned playEffect(const std::string& path, bool loop = false) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() const = 0;

  protected:
    static float clampVolume(float volume) { return volume < 0 ? 0.0f : (volume > 1 ? 1.0f : volume); }

  private:
    static std::unique_ptr<AudioEngine> m_instance;
};

} // namespace eng
