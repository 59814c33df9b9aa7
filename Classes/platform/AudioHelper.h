// The one place that turns the game's sound-file names into the engine's audio calls, and
// the keeper of the two persistent sound settings ("music_on", "sound_on", both true when
// absent). Depends on eng::AudioEngine (whatever backend is installed) and eng::UserDefault.
#pragma once

#include <string>

// The sound files every screen names; all are asset paths.
namespace sound {
constexpr const char* MUSIC_INGAME = "sound/music_ingame.mp3";
constexpr const char* MUSIC_MAP = "sound/music_map.mp3";
constexpr const char* MUSIC_LEVELFAIL = "sound/music_levelfail.mp3";  // a music file played as an effect
constexpr const char* MUSIC_LEVELWIN = "sound/music_levelwin.mp3";    // a music file played as an effect
constexpr const char* BUTTON = "sound/button.mp3";
constexpr const char* SWAP = "sound/swap.mp3";
constexpr const char* ERASE[5] = {"sound/erase1.mp3", "sound/erase2.mp3", "sound/erase3.mp3", "sound/erase4.mp3",
                                  "sound/erase5.mp3"};
constexpr const char* STAR_ACHIEVED = "sound/Star_Achieved.mp3";
constexpr const char* ACHIEVE_STAR1 = "sound/achieve_star1.mp3";
constexpr const char* ACHIEVE_STAR2 = "sound/achieve_star2.mp3";
constexpr const char* ACHIEVE_STAR3 = "sound/achieve_star3.mp3";
constexpr const char* ACHIEVE_TARGET = "sound/achieve_target.mp3";
constexpr const char* BOMB_EXPLODE = "sound/bomb_explode.mp3";
constexpr const char* FLY_TARGET = "sound/fly_target.mp3";
constexpr const char* HIT_BOSS = "sound/hit_boss.mp3";
constexpr const char* ICE_DISAPPEAR = "sound/ice_disappear.mp3";
constexpr const char* NEST_BREAK = "sound/nest_break.mp3";
constexpr const char* POPUP_OPEN = "sound/PopUpBox_Open.mp3";
constexpr const char* ROW = "sound/row.mp3";
constexpr const char* SHOVEL = "sound/Shovel.mp3";
constexpr const char* STONE_DISAPPEAR = "sound/stone_disappear.mp3";
// Loaded on first use, not at start.
constexpr const char* DAOJU = "sound/daoju.mp3";
constexpr const char* HOOK = "sound/hook.mp3";
constexpr const char* MAGIC_HAT = "sound/magic_hat.mp3";
constexpr const char* ITEM_CLASS = "sound/item_class.mp3";
} // namespace sound

// The effects played many times a level, by number: playing one by number hands the
// audio backend a name made once instead of making it from the file's text each time.
enum class SoundId { FlyTarget, AchieveStar1, AchieveStar2, AchieveStar3, Button, Count };

class AudioHelper {
public:
    static constexpr const char* KEY_MUSIC_ON = "music_on";
    static constexpr const char* KEY_SOUND_ON = "sound_on";

    static AudioHelper& getInstance() { return m_instance; }

    // Preloads the four music files as music, then the button, swap and five erase effects
    // and the fourteen effects from "Star_Achieved" to "stone_disappear".
    void init();

    void playBackgroundMusic(const std::string& file);  // loops
    void stopBackgroundMusic();
    void playSoundEffect(const std::string& file);  // once
    void playSoundEffect(SoundId id);               // once, the same as by its file
    // The file of an effect number.
    static const std::string& soundFile(SoundId id);
    void setEffectsVolume(float volume);
    void setBackgroundMusicVolume(float volume);
    void stopAllSoundEffect();

    // The persistent settings; a missing setting counts as on.
    bool isMusicOn() const;
    bool isSoundOn() const;
    void setMusicOn(bool on);
    void setSoundOn(bool on);
    // Volumes 1.0 or 0.0 from the two settings (what start-up does).
    void applySettings();

private:
    AudioHelper() = default;
    static AudioHelper m_instance;
};
