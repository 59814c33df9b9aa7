/*
 * Plays music and effects through SDL_mixer, loading each file on first use and keeping it in a
 * map by path. Playing, preloading and unloading all go through these maps, where a failed load
 * stays as a null entry. Music state lives in flags set by the calls themselves, while an effect
 * is reached through its id, which channelOf() turns back into a mixer channel. Both volumes are
 * stored as floats and converted when handed to the mixer.
 */
#include "platform/sdl/SDLAudioEngine.h"

#include "base/Log.h"
#include "platform/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

namespace eng {

namespace {
constexpr int kChannels = 32;
// Scales 0..1 to the mixer's 0..128 and rounds to nearest: 0.3 gives 38.4, so 38.
int toMixVolume(float v) {
    return int(std::lround(v * MIX_MAX_VOLUME));
}
} // namespace

// Each failing step undoes the ones before it, so a nullptr result leaves no audio subsystem
// running. The constructor is private, which is why make_unique cannot be used here.
std::unique_ptr<SDLAudioEngine> SDLAudioEngine::create() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("AUDIO: no audio device (%s); sound stays silent", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("AUDIO: the audio device does not open (%s); sound stays silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<SDLAudioEngine>(new SDLAudioEngine());
}

// Playback halts first, then the loaded data is freed, and the device closes last, because the
// mixer must still be open while its music and chunks are released.
SDLAudioEngine::~SDLAudioEngine() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& m : m_music)
        if (m.second)
            Mix_FreeMusic(m.second);
    for (auto& c : m_chunks)
        if (c.second)
            Mix_FreeChunk(c.second);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

_Mix_Music* SDLAudioEngine::music(const std::string& path) {
    auto it = m_music.find(path);
    if (it != m_music.end())
        return it->second;
    const std::string full = FileUtils::getInstance().fullPathForFilename(path);
    Mix_Music* m = full.empty() ? nullptr : Mix_LoadMUS(full.c_str());
    if (!m)
        log("AUDIO: cannot load the music \"%s\": %s", path.c_str(), Mix_GetError());
    // A null result is stored too, so a bad path is looked up and logged once, not on every play.
    m_music.emplace(path, m);
    return m;
}

Mix_Chunk* SDLAudioEngine::chunk(const std::string& path) {
    auto it = m_chunks.find(path);
    if (it != m_chunks.end())
        return it->second;
    const std::string full = FileUtils::getInstance().fullPathForFilename(path);
    Mix_Chunk* c = full.empty() ? nullptr : Mix_LoadWAV(full.c_str());
    if (!c)
        log("AUDIO: cannot load the effect \"%s\": %s", path.c_str(), Mix_GetError());
    m_chunks.emplace(path, c);
    return c;
}

void SDLAudioEngine::preloadBackgroundMusic(const std::string& path) {
    music(path);
}

void SDLAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    Mix_Music* m = music(path);
    m_musicPath = path;
    // The flags are set even when the load failed, so pausing and the playing query work the same
    // without sound.
    m_musicPlaying = true;
    m_musicPaused = false;
    Mix_VolumeMusic(toMixVolume(m_musicVolume));
    // For music a count of 1 plays the track once; for channels in playEffect() the same is
    // written as 0. In both, -1 loops forever.
    if (m)
        Mix_PlayMusic(m, loop ? -1 : 1);
}

void SDLAudioEngine::stopBackgroundMusic(bool releaseData) {
    Mix_HaltMusic();
    m_musicPlaying = false;
    m_musicPaused = false;
    if (releaseData && !m_musicPath.empty()) {
        auto it = m_music.find(m_musicPath);
        if (it != m_music.end()) {
            if (it->second)
                Mix_FreeMusic(it->second);
            // Dropping the entry makes the next play load the file again; it also clears a
            // remembered failure.
            m_music.erase(it);
        }
    }
}

void SDLAudioEngine::pauseBackgroundMusic() {
    if (!m_musicPlaying)
        return;
    Mix_PauseMusic();
    m_musicPaused = true;
}

void SDLAudioEngine::resumeBackgroundMusic() {
    if (!m_musicPlaying)
        return;
    Mix_ResumeMusic();
    m_musicPaused = false;
}

void SDLAudioEngine::rewindBackgroundMusic() {
    if (m_musicPlaying)
        Mix_RewindMusic();
}

bool SDLAudioEngine::isBackgroundMusicPlaying() const {
    return m_musicPlaying && !m_musicPaused;
}

void SDLAudioEngine::setBackgroundMusicVolume(float volume) {
    m_musicVolume = clampVolume(volume);
    Mix_VolumeMusic(toMixVolume(m_musicVolume));
}

void SDLAudioEngine::preloadEffect(const std::string& path) {
    chunk(path);
}

void SDLAudioEngine::unloadEffect(const std::string& path) {
    auto it = m_chunks.find(path);
    if (it == m_chunks.end())
        return;
    if (it->second) {
        // A chunk must not be freed while a channel plays it.
        for (int ch = 0; ch < kChannels; ++ch)
            if (Mix_Playing(ch) && Mix_GetChunk(ch) == it->second)
                Mix_HaltChannel(ch);
        Mix_FreeChunk(it->second);
    }
    m_chunks.erase(it);
}

unsigned SDLAudioEngine::playEffect(const std::string& path, bool loop) {
    const unsigned id = m_nextId++;
    // Ids start at 1 and skip 0 when the unsigned counter wraps, so 0 is never handed out.
    if (m_nextId == 0)
        m_nextId = 1;
    Mix_Chunk* c = chunk(path);
    if (!c)
        return id;
    const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0)
        return id; // every channel busy: the effect is skipped
    Mix_Volume(ch, toMixVolume(m_effectsVolume));
    // Overwrites the id of the effect that used this channel before. If id 5 ended on channel 3
    // and id 9 starts there, channelOf(5) no longer finds it.
    m_channelIds[ch] = id;
    return id;
}

// Entries of finished effects stay in the map, so the mixer is asked as well. Mix_Playing also
// reports paused channels, which lets resumeEffect() find its target.
int SDLAudioEngine::channelOf(unsigned id) const {
    for (const auto& c : m_channelIds)
        if (c.second == id && Mix_Playing(c.first))
            return c.first;
    return -1;
}

void SDLAudioEngine::stopEffect(unsigned id) {
    const int ch = channelOf(id);
    if (ch >= 0)
        Mix_HaltChannel(ch);
}

void SDLAudioEngine::pauseEffect(unsigned id) {
    const int ch = channelOf(id);
    if (ch >= 0)
        Mix_Pause(ch);
}

void SDLAudioEngine::resumeEffect(unsigned id) {
    const int ch = channelOf(id);
    if (ch >= 0)
        Mix_Resume(ch);
}

void SDLAudioEngine::stopAllEffects() {
    Mix_HaltChannel(-1);
}
void SDLAudioEngine::pauseAllEffects() {
    Mix_Pause(-1);
}
void SDLAudioEngine::resumeAllEffects() {
    Mix_Resume(-1);
}

void SDLAudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = clampVolume(volume);
    // Channel -1 means all of them, so effects already sounding change too; later ones get the
    // stored volume in playEffect().
    Mix_Volume(-1, toMixVolume(m_effectsVolume));
}

} // namespace eng
