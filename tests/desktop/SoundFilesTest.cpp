// Every sound the build made decodes with the desktop audio backend (SDL_mixer), both as an
// effect and as music, on SDL's dummy audio device: an encoder or a recipe that writes a file
// SDL_mixer cannot read fails here, not silently in the player's ears.
#include "support/LogCapture.h"

#include "platform/FileUtils.h"
#include "platform/sdl/SDLAudioEngine.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(SoundFilesTest, EveryBuiltSoundDecodesAsEffectAndAsMusic) {
    const std::string folder = std::string(ZELVO_TEST_BINARY_DIR) + "/assets/sound";
    std::vector<std::string> sounds;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0) sounds.push_back(name);
        }
        closedir(dir);
    }
    ASSERT_GE(sounds.size(), 29u) << folder;

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testsupport::LogCapture log;
    std::unique_ptr<eng::SDLAudioEngine> audio = eng::SDLAudioEngine::create();
    if (!audio) GTEST_SKIP() << "SDL has no dummy audio device here";
    for (const std::string& name : sounds) {
        const std::string path = folder + "/" + name;
        audio->preloadEffect(path);
        audio->preloadBackgroundMusic(path);
    }
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("AUDIO:"), std::string::npos) << line;

    // The check itself: a file that is not audio is reported.
    const std::string broken = ::testing::TempDir() + "zelvo_not_a_sound.mp3";
    ASSERT_TRUE(eng::FileUtils::getInstance().writeFile(broken, std::string(4096, 'x')));
    audio->preloadEffect(broken);
    EXPECT_TRUE(log.contains("AUDIO: cannot load the effect"));
    std::remove(broken.c_str());
}

} // namespace
