// The audio helper over the silent backend: what start-up preloads, how music and effects
// are played, and the two persistent sound settings.
#include "BoardTestSupport.h"

#include "platform/AudioHelper.h"
#include "platform/UserDefault.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>

using boardtest::BoardTest;

namespace {

// Runs the audio helper against the backend that records calls instead of sounding them, with the
// sound settings kept in a temporary directory made for each test. Set-up lets the base fixture
// install the backend, then redirects the writable path and reloads the stored settings, because
// the helper and the settings store are singletons that outlive a test. The tests call the helper
// and read the outcome from the recorded calls, whose order and count matter. Tear-down restores
// the path and reloads before it deletes the directory.
class AudioHelperTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/zelvo_audio_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        // Set only once the directory exists; tear-down takes an empty m_dir to mean there is
        // nothing to delete.
        m_dir = dir;
        m_previousWritable = eng::FileUtils::getInstance().getWritablePath();
        eng::FileUtils::getInstance().setWritablePath(dir);
        // Drops values cached under the previous path, so a test starts from a directory with no
        // stored settings.
        eng::UserDefault::getInstance()->reload();
    }
    void TearDown() override {
        eng::FileUtils::getInstance().setWritablePath(m_previousWritable);
        // Must follow the path change, or the settings of this test would stay cached for the next
        // one.
        eng::UserDefault::getInstance()->reload();
        if (!m_dir.empty()) {
            // The error_code overload reports failure without throwing, so a failed clean-up does
            // not fail the test.
            std::error_code ignored;
            std::filesystem::remove_all(m_dir, ignored);
        }
        BoardTest::TearDown();
    }
    std::string m_dir;
    std::string m_previousWritable;
};

TEST_F(AudioHelperTest, InitPreloadsTheMusicThenTheTwentyOneEffectsInOrder) {
    AudioHelper::getInstance().init();
    std::vector<std::string> music, effects;
    for (const auto& call : m_audio->getCalls()) {
        if (call.op == "preloadBackgroundMusic") music.push_back(call.path);
        if (call.op == "preloadEffect") effects.push_back(call.path);
    }
    // Comparing whole vectors checks order and count as well, so a missing, repeated or extra file
    // fails.
    EXPECT_EQ(music, (std::vector<std::string>{"sound/music_ingame.mp3", "sound/music_map.mp3",
                                               "sound/music_levelfail.mp3", "sound/music_levelwin.mp3"}));
    EXPECT_EQ(effects, (std::vector<std::string>{
                           "sound/button.mp3",          "sound/swap.mp3",          "sound/erase1.mp3",
                           "sound/erase2.mp3",          "sound/erase3.mp3",        "sound/erase4.mp3",
                           "sound/erase5.mp3",          "sound/Star_Achieved.mp3", "sound/achieve_star1.mp3",
                           "sound/achieve_star2.mp3",   "sound/achieve_star3.mp3", "sound/achieve_target.mp3",
                           "sound/bomb_explode.mp3",    "sound/fly_target.mp3",    "sound/hit_boss.mp3",
                           "sound/ice_disappear.mp3",   "sound/nest_break.mp3",    "sound/PopUpBox_Open.mp3",
                           "sound/row.mp3",             "sound/Shovel.mp3",        "sound/stone_disappear.mp3",
                       }));
    // All music comes first.
    EXPECT_EQ(m_audio->getCalls()[0].op, "preloadBackgroundMusic");
    // Indexes 0 and 3 are the two ends of the block that the four music files fill.
    EXPECT_EQ(m_audio->getCalls()[3].op, "preloadBackgroundMusic");
    // These four are absent from the preload list above, so they must still be unloaded after
    // init.
    for (const char* late : {sound::DAOJU, sound::HOOK, sound::MAGIC_HAT, sound::ITEM_CLASS})
        EXPECT_FALSE(m_audio->isEffectLoaded(late)) << late;
}

TEST_F(AudioHelperTest, MusicLoopsEffectsPlayOnce) {
    AudioHelper& audio = AudioHelper::getInstance();
    audio.playBackgroundMusic(sound::MUSIC_MAP);
    audio.playSoundEffect(sound::SWAP);
    // Stops the test before the indexing below could run past the end, and shows that playing
    // records no extra call.
    ASSERT_EQ(m_audio->getCalls().size(), 2u);
    EXPECT_EQ(m_audio->getCalls()[0].op, "playBackgroundMusic");
    EXPECT_TRUE(m_audio->getCalls()[0].loop);
    EXPECT_EQ(m_audio->getCalls()[1].op, "playEffect");
    EXPECT_EQ(m_audio->getCalls()[1].path, "sound/swap.mp3");
    EXPECT_FALSE(m_audio->getCalls()[1].loop);
    EXPECT_TRUE(m_audio->isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(m_audio->isBackgroundMusicPlaying());
    EXPECT_FALSE(m_audio->isMusicLoaded(sound::MUSIC_MAP));  // its data is released
}

TEST_F(AudioHelperTest, AnEffectPlayedByNumberPlaysItsFileOnce) {
    const std::pair<SoundId, const char*> cases[] = {{SoundId::FlyTarget, "sound/fly_target.mp3"},
                                                     {SoundId::AchieveStar1, "sound/achieve_star1.mp3"},
                                                     {SoundId::AchieveStar2, "sound/achieve_star2.mp3"},
                                                     {SoundId::AchieveStar3, "sound/achieve_star3.mp3"},
                                                     {SoundId::Button, "sound/button.mp3"}};
    // Ties the table to the enum: a new number without a row here stops the build. It compares
    // counts only, so a repeated row would pass.
    static_assert(sizeof cases / sizeof cases[0] == static_cast<size_t>(SoundId::Count), "every number");
    for (const auto& c : cases) {
        // Leaves only this case's call in the list, so size 1 and index 0 refer to it.
        m_audio->clearCalls();
        AudioHelper::getInstance().playSoundEffect(c.first);
        ASSERT_EQ(m_audio->getCalls().size(), 1u) << c.second;
        EXPECT_EQ(m_audio->getCalls()[0].op, "playEffect");
        EXPECT_EQ(m_audio->getCalls()[0].path, c.second);
        EXPECT_FALSE(m_audio->getCalls()[0].loop);
        EXPECT_EQ(AudioHelper::soundFile(c.first), c.second);
    }
    // Count is one past the last real number and maps to an empty name.
    EXPECT_EQ(AudioHelper::soundFile(SoundId::Count), "");
}

TEST_F(AudioHelperTest, SettingsDefaultToOnAndDecideTheVolumes) {
    AudioHelper& audio = AudioHelper::getInstance();
    EXPECT_TRUE(audio.isMusicOn());
    EXPECT_TRUE(audio.isSoundOn());

    struct Case {
        bool music, sound;
        float musicVolume, effectsVolume;
    };
    // All four combinations, to show that the switches are independent: music off with sound on
    // gives volumes 0 and 1.
    const Case cases[] = {{true, true, 1, 1}, {true, false, 1, 0}, {false, true, 0, 1}, {false, false, 0, 0}};
    for (const Case& c : cases) {
        audio.setMusicOn(c.music);
        audio.setSoundOn(c.sound);
        eng::UserDefault::getInstance()->reload();  // what was stored, not what is cached
        EXPECT_EQ(audio.isMusicOn(), c.music);
        EXPECT_EQ(audio.isSoundOn(), c.sound);
        // Runs after the reload, so the volumes checked next follow from the stored switches.
        audio.applySettings();
        EXPECT_EQ(m_audio->getBackgroundMusicVolume(), c.musicVolume);
        EXPECT_EQ(m_audio->getEffectsVolume(), c.effectsVolume);
        // With sound off an effect still plays, at volume 0.
        m_audio->clearCalls();
        audio.playSoundEffect(sound::BUTTON);
        ASSERT_EQ(m_audio->getCalls().size(), 1u);
        EXPECT_EQ(m_audio->getCalls()[0].volume, c.effectsVolume);
    }
}

} // namespace
