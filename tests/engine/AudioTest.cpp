/*
 * Checks the audio interface through the shared AudioEngine instance, with no sound needed. The
 * fixture resets that instance around each test, so calls go in through the AudioEngine interface
 * and their effect is read back through the SilentAudioEngine behind it. The tests cover the call
 * record, music state, volume limits and effect ids. Two tests look at other backends: a
 * QuietAudioEngine used directly as a local object, and a counting subclass installed in place of
 * the default.
 */
#include "platform/AudioEngine.h"
#include "platform/QuietAudioEngine.h"
#include "platform/SilentAudioEngine.h"

#include <gtest/gtest.h>

#include <memory>

using eng::AudioEngine;
using eng::SilentAudioEngine;

namespace {
class Audio : public ::testing::Test {
  protected:
    // Setting a null instance makes the next getInstance() supply a SilentAudioEngine, so volumes,
    // loaded sounds and recorded calls from an earlier test don't carry over. The cast must come
    // after the reset, since it has to point at the new engine.
    void SetUp() override {
        AudioEngine::setInstance(nullptr);
        silent = dynamic_cast<SilentAudioEngine*>(AudioEngine::getInstance());
        ASSERT_NE(silent, nullptr);
    }
    void TearDown() override { AudioEngine::setInstance(nullptr); }
    AudioEngine* audio() { return AudioEngine::getInstance(); }
    // Not owned. It refers to the engine found in SetUp and doesn't follow a later setInstance().
    SilentAudioEngine* silent = nullptr;
};
} // namespace

TEST_F(Audio, EveryCallIsRecordedWithPathLoopAndTheVolumeItRanAt) {
    audio()->preloadBackgroundMusic("sound/music_map.mp3");
    audio()->setEffectsVolume(0.0f);
    audio()->playBackgroundMusic("sound/music_map.mp3", true);
    unsigned id = audio()->playEffect("sound/button.mp3");
    audio()->setEffectsVolume(1.0f);
    audio()->playEffect("sound/swap.mp3", false);
    audio()->setBackgroundMusicVolume(0.5f);
    audio()->stopEffect(id);
    audio()->stopBackgroundMusic(true);

    struct Expected {
        const char* op;
        const char* path;
        bool loop;
        float volume;
    };
    // The volume column holds the level of the channel concerned. Music starts at 1 although
    // effects are at 0, and stopEffect shows the effects level 1, not the music's 0.5. The
    // stopBackgroundMusic row names the track even though the call passes no path.
    const Expected expected[] = {
        {"preloadBackgroundMusic", "sound/music_map.mp3", false, 0},
        {"setEffectsVolume", "", false, 0},
        {"playBackgroundMusic", "sound/music_map.mp3", true, 1},
        {"playEffect", "sound/button.mp3", false, 0}, // played, but silent: sound is off
        {"setEffectsVolume", "", false, 1},
        {"playEffect", "sound/swap.mp3", false, 1},
        {"setBackgroundMusicVolume", "", false, 0.5f},
        {"stopEffect", "", false, 1},
        {"stopBackgroundMusic", "sound/music_map.mp3", false, 0.5f},
    };
    const auto& calls = silent->getCalls();
    // Has to be an ASSERT: with more calls than rows, the loop would read past the end of
    // expected.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].op, expected[i].op);
        EXPECT_EQ(calls[i].path, expected[i].path);
        EXPECT_EQ(calls[i].loop, expected[i].loop);
        EXPECT_FLOAT_EQ(calls[i].volume, expected[i].volume);
    }
    // Row 7 is stopEffect, which must carry the id that the first playEffect returned.
    EXPECT_EQ(calls[7].id, id);
    silent->clearCalls();
    EXPECT_TRUE(silent->getCalls().empty());
}

TEST_F(Audio, MusicStateFollowsPlayPauseResumeAndStop) {
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->playBackgroundMusic("sound/music_ingame.mp3", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(silent->getBackgroundMusicPath(), "sound/music_ingame.mp3");
    audio()->pauseBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(silent->isBackgroundMusicPaused());
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->playBackgroundMusic("sound/music_map.mp3", true); // replaces the track
    EXPECT_EQ(silent->getBackgroundMusicPath(), "sound/music_map.mp3");
    // Stopping with false keeps the track loaded. The later call with true unloads it, even though
    // nothing is playing by then.
    audio()->stopBackgroundMusic(false);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(silent->isMusicLoaded("sound/music_map.mp3"));
    audio()->stopBackgroundMusic(true);
    EXPECT_FALSE(silent->isMusicLoaded("sound/music_map.mp3"));
    // Resuming without music playing starts nothing.
    audio()->resumeBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
}

TEST_F(Audio, VolumesAreClampedToZeroToOne) {
    // Pairs of input and expected level: -0.5 becomes 0, 7 becomes 1, and 0.3 passes through
    // unchanged.
    const std::pair<float, float> cases[] = {{-0.5f, 0}, {0, 0}, {0.3f, 0.3f}, {1, 1}, {7, 1}};
    for (auto [in, out] : cases) {
        audio()->setEffectsVolume(in);
        audio()->setBackgroundMusicVolume(in);
        EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), out) << in;
        EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), out) << in;
    }
}

TEST_F(Audio, EffectsHaveDistinctIdsAndLoopingOnesPlayUntilStopped) {
    unsigned once = audio()->playEffect("sound/erase1.mp3");
    unsigned loopA = audio()->playEffect("sound/row.mp3", true);
    unsigned loopB = audio()->playEffect("sound/hook.mp3", true);
    EXPECT_NE(once, 0u);
    EXPECT_NE(once, loopA);
    EXPECT_NE(loopA, loopB);
    EXPECT_FALSE(silent->isEffectPlaying(once)); // a silent effect is over at once
    EXPECT_TRUE(silent->isEffectPlaying(loopA));
    EXPECT_TRUE(silent->isEffectLoaded("sound/hook.mp3")); // loaded on first use
    audio()->pauseAllEffects();
    EXPECT_TRUE(silent->isEffectPaused(loopA) && silent->isEffectPaused(loopB));
    // Resuming one effect must leave the other paused, so that resumeAllEffects() still has loopA
    // to wake.
    audio()->resumeEffect(loopB);
    EXPECT_FALSE(silent->isEffectPaused(loopB));
    audio()->resumeAllEffects();
    EXPECT_FALSE(silent->isEffectPaused(loopA));
    audio()->stopEffect(loopA);
    EXPECT_FALSE(silent->isEffectPlaying(loopA));
    // Only loopB is left: loopA was just stopped, and the one-shot effect never counts as playing.
    EXPECT_EQ(silent->getPlayingEffectCount(), 1u);
    audio()->stopAllEffects();
    EXPECT_EQ(silent->getPlayingEffectCount(), 0u);
    audio()->preloadEffect("sound/daoju.mp3");
    EXPECT_TRUE(silent->isEffectLoaded("sound/daoju.mp3"));
    audio()->unloadEffect("sound/daoju.mp3");
    EXPECT_FALSE(silent->isEffectLoaded("sound/daoju.mp3"));
}

// The backend of long headless series keeps no record of calls, yet looping effects and
// music keep their state, and an effect that does not loop never shares a looping one's id.
TEST_F(Audio, QuietBackendKeepsNoRecordButKeepsLoopingState) {
    eng::QuietAudioEngine quiet;
    quiet.playBackgroundMusic("sound/music_map.mp3", true);
    const unsigned loop = quiet.playEffect("sound/row.mp3", true);
    unsigned once = 0;
    // Many one-shots run while the loop is active, so an id clash that appears only after repeated
    // plays would show up.
    for (int i = 0; i < 1000; ++i) {
        once = quiet.playEffect("sound/erase1.mp3");
        ASSERT_NE(once, loop);
        ASSERT_FALSE(quiet.isEffectPlaying(once));
    }
    EXPECT_TRUE(quiet.getCalls().empty());
    EXPECT_TRUE(quiet.isBackgroundMusicPlaying());
    EXPECT_TRUE(quiet.isEffectPlaying(loop));
    // Stopping the id of a finished one-shot must not touch the loop.
    quiet.stopEffect(once);
    EXPECT_TRUE(quiet.isEffectPlaying(loop));
    quiet.stopEffect(loop);
    EXPECT_FALSE(quiet.isEffectPlaying(loop));
}

TEST_F(Audio, AnInstalledBackendReplacesTheSilentOne) {
    struct Counting : SilentAudioEngine {
        // The counter lives in the test, so it can still be read after the engine has been
        // replaced.
        explicit Counting(int* plays) : plays(plays) {}
        unsigned playEffect(const std::string& path, bool loop) override {
            ++*plays;
            return SilentAudioEngine::playEffect(path, loop);
        }
        int* plays;
    };
    int plays = 0;
    AudioEngine::setInstance(std::make_unique<Counting>(&plays));
    AudioEngine::getInstance()->playEffect("sound/button.mp3");
    EXPECT_EQ(plays, 1);
    // Removes the counting engine while plays is still in scope. The next effect goes to a new
    // silent engine, so the count stays at 1.
    AudioEngine::setInstance(nullptr);
    AudioEngine::getInstance()->playEffect("sound/button.mp3");
    EXPECT_EQ(plays, 1);
    EXPECT_NE(dynamic_cast<SilentAudioEngine*>(AudioEngine::getInstance()), nullptr);
}
