// The silent backend without its record of calls, for long headless runs (the automatic
// player's series play hundreds of thousands of sounds, and nobody reads them back). Music
// and looping effects keep their state as in SilentAudioEngine; an effect that does not loop
// is over as it starts and leaves nothing but its number.
#pragma once

#include "platform/SilentAudioEngine.h"

namespace eng {

class QuietAudioEngine : public SilentAudioEngine {
  public:
    unsigned playEffect(const std::string& path, bool loop = false) override {
        // A number from a range of its own, so that stopping it never stops a looping one.
        if (!loop) return ONCE | (++m_once & ~ONCE);
        const unsigned id = SilentAudioEngine::playEffect(path, loop);
        clearCalls();
        return id;
    }
    void playBackgroundMusic(const std::string& path, bool loop = true) override {
        SilentAudioEngine::playBackgroundMusic(path, loop);
        clearCalls();
    }

  private:
    static constexpr unsigned ONCE = 1u << 31;
    unsigned m_once = 0;
};

} // namespace eng
