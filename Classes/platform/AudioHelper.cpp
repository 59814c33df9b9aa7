/*
 * Forwards the game's audio requests to the engine's audio singleton and keeps the two on/off
 * settings in the engine's user defaults. The object has no state of its own, so each call fetches
 * the singleton it needs. Saving a setting and making it heard are separate steps: setMusicOn and
 * setSoundOn only store the choice, and the volume follows when applySettings runs or a volume
 * setter is called.
 */
#include "platform/AudioHelper.h"

#include "platform/AudioEngine.h"
#include "platform/UserDefault.h"

AudioHelper AudioHelper::m_instance;

namespace {
// The effects preloaded after button, swap and the five erase sounds, in this order.
constexpr const char* PRELOADED_EFFECTS[] = {
    sound::STAR_ACHIEVED, sound::ACHIEVE_STAR1, sound::ACHIEVE_STAR2,   sound::ACHIEVE_STAR3, sound::ACHIEVE_TARGET,
    sound::BOMB_EXPLODE,  sound::FLY_TARGET,    sound::HIT_BOSS,        sound::ICE_DISAPPEAR, sound::NEST_BREAK,
    sound::POPUP_OPEN,    sound::ROW,           sound::SHOVEL,          sound::STONE_DISAPPEAR,
};
} // namespace

void AudioHelper::init() {
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    for (const char* music : {sound::MUSIC_INGAME, sound::MUSIC_MAP, sound::MUSIC_LEVELFAIL, sound::MUSIC_LEVELWIN})
        audio->preloadBackgroundMusic(music);
    audio->preloadEffect(sound::BUTTON);
    audio->preloadEffect(sound::SWAP);
    for (const char* erase : sound::ERASE) audio->preloadEffect(erase);
    for (const char* effect : PRELOADED_EFFECTS) audio->preloadEffect(effect);
}

void AudioHelper::playBackgroundMusic(const std::string& file) {
    eng::AudioEngine::getInstance()->playBackgroundMusic(file, true);
}

void AudioHelper::stopBackgroundMusic() { eng::AudioEngine::getInstance()->stopBackgroundMusic(true); }

void AudioHelper::playSoundEffect(const std::string& file) { eng::AudioEngine::getInstance()->playEffect(file, false); }

// Both possible results are function-local statics, so the returned reference stays valid after
// the call. FlyTarget is 0 and picks files[0]; Count, or a number beyond it, gets the empty name
// instead of a read past the table.
const std::string& AudioHelper::soundFile(SoundId id) {
    // In the order of SoundId.
    static const std::string files[] = {sound::FLY_TARGET, sound::ACHIEVE_STAR1, sound::ACHIEVE_STAR2,
                                        sound::ACHIEVE_STAR3, sound::BUTTON};
    // A SoundId added without a file stops the build here. Only the number of entries is checked,
    // so their order must be kept by hand.
    static_assert(sizeof files / sizeof files[0] == static_cast<size_t>(SoundId::Count), "one file per SoundId");
    static const std::string none;
    const size_t i = static_cast<size_t>(id);
    return i < static_cast<size_t>(SoundId::Count) ? files[i] : none;
}

void AudioHelper::playSoundEffect(SoundId id) { playSoundEffect(soundFile(id)); }

void AudioHelper::setEffectsVolume(float volume) { eng::AudioEngine::getInstance()->setEffectsVolume(volume); }

void AudioHelper::setBackgroundMusicVolume(float volume) {
    eng::AudioEngine::getInstance()->setBackgroundMusicVolume(volume);
}

void AudioHelper::stopAllSoundEffect() { eng::AudioEngine::getInstance()->stopAllEffects(); }

bool AudioHelper::isMusicOn() const { return eng::UserDefault::getInstance()->getBoolForKey(KEY_MUSIC_ON, true); }

bool AudioHelper::isSoundOn() const { return eng::UserDefault::getInstance()->getBoolForKey(KEY_SOUND_ON, true); }

void AudioHelper::setMusicOn(bool on) {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setBoolForKey(KEY_MUSIC_ON, on);
    // Flushed with each change rather than left for a later save.
    settings->flush();
}

void AudioHelper::setSoundOn(bool on) {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setBoolForKey(KEY_SOUND_ON, on);
    settings->flush();
}

// Off means volume 0, not silence by refusal: the play methods don't look at the settings, so a
// sound requested while its setting is off is still passed to the engine.
void AudioHelper::applySettings() {
    setEffectsVolume(isSoundOn() ? 1.0f : 0.0f);
    setBackgroundMusicVolume(isMusicOn() ? 1.0f : 0.0f);
}
