/*
 * Checks that settings live in a JSON file in the writable folder, that a change reaches that file
 * without a flush, and that a missing, damaged or wrongly typed value gives the caller's default.
 * The tests share one singleton, so the fixture points it at a folder of the test's own and calls
 * reload to drop what is held in memory. The file is read by the first get after a reload, not by
 * reload itself. A test that writes the file by hand must therefore reload before it asks for a
 * value.
 */
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using eng::UserDefault;

namespace {
// Each test gets an empty writable folder of its own; the previous folder comes back after.
class Settings : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = eng::FileUtils::getInstance().getWritablePath();
        // The process id keeps test processes running side by side out of each other's folders.
        dir = fs::path(ZELVO_TEST_BINARY_DIR) / "userdefault-test" / std::to_string(::getpid()) /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::FileUtils::getInstance().setWritablePath(dir.string());
        // Must follow setWritablePath, or values of the last test would answer for this one.
        ud->reload();
    }
    void TearDown() override {
        ud->reload();
        eng::FileUtils::getInstance().setWritablePath(previous);
        fs::remove_all(dir.parent_path());
    }
    std::string fileText() const {
        // A missing file gives an empty string, so a failed search in it reads as "not written".
        std::ifstream in(dir / "UserDefault.json");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller reloads.
    void writeFile(const std::string& text) const { std::ofstream(dir / "UserDefault.json") << text; }
    UserDefault* ud = UserDefault::getInstance();
    fs::path dir;
    std::string previous;
};
} // namespace

TEST_F(Settings, MissingKeysGiveTheDefault) {
    EXPECT_TRUE(ud->getBoolForKey("music_on", true));
    EXPECT_FALSE(ud->getBoolForKey("music_on", false));
    EXPECT_EQ(ud->getIntegerForKey("n", 42), 42);
    EXPECT_EQ(ud->getStringForKey("s", "dflt"), "dflt");
    EXPECT_FALSE(fs::exists(dir / "UserDefault.json")); // reading creates nothing
}

TEST_F(Settings, ValuesSurviveAReloadFromTheFileInTheWritableFolder) {
    ud->setBoolForKey("music_on", false);
    ud->setBoolForKey("sound_on", true);
    ud->setIntegerForKey("count", -7);
    ud->setFloatForKey("volume", 0.25f);
    ud->setDoubleForKey("precise", 1.0 / 3.0);
    ud->setStringForKey("name", "zelvo \"quoted\"\n");
    ASSERT_TRUE(ud->flush());
    EXPECT_TRUE(fs::exists(dir / "UserDefault.json"));
    EXPECT_FALSE(fs::exists(dir / "UserDefault.json.tmp"));
    ud->reload();
    EXPECT_FALSE(ud->getBoolForKey("music_on", true));
    EXPECT_TRUE(ud->getBoolForKey("sound_on", false));
    EXPECT_EQ(ud->getIntegerForKey("count"), -7);
    EXPECT_FLOAT_EQ(ud->getFloatForKey("volume"), 0.25f);
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("precise"), 1.0 / 3.0);
    EXPECT_EQ(ud->getStringForKey("name"), "zelvo \"quoted\"\n");
    ud->removeKey("count");
    // There is no flush after removeKey, so the key stays away only if the removal itself was
    // written.
    ud->reload();
    EXPECT_FALSE(ud->hasKey("count"));
    EXPECT_TRUE(ud->hasKey("name"));
}

TEST_F(Settings, AChangeIsOnDiskAtOnceWithoutAFlush) {
    ud->setBoolForKey("sound_on", false);
    EXPECT_NE(fileText().find("\"sound_on\" : false"), std::string::npos) << fileText();
}

TEST_F(Settings, AValueOfAnotherTypeCountsAsAbsent) {
    writeFile(R"({"b": 1, "i": true, "f": "x", "s": 3, "ok": true})");
    ud->reload();
    EXPECT_TRUE(ud->getBoolForKey("b", true));
    EXPECT_EQ(ud->getIntegerForKey("i", 9), 9);
    EXPECT_EQ(ud->getFloatForKey("f", 2.5f), 2.5f);
    EXPECT_EQ(ud->getStringForKey("s", "d"), "d");
    EXPECT_TRUE(ud->getBoolForKey("ok", false));
}

TEST_F(Settings, ADamagedFileLogsOneLineAndCountsAsEmpty) {
    for (const char* text : {"{\"music_on\": fal", "[true]", "\x01\x02garbage", ""}) {
        SCOPED_TRACE(text);
        writeFile(text);
        ud->reload();
        // Starts after the reload because the log line comes from the get below, which is what
        // reads the file.
        testsupport::LogCapture capture;
        EXPECT_TRUE(ud->getBoolForKey("music_on", true));
        if (*text) {
            EXPECT_EQ(capture.count("USERDEFAULT:"), 1);
            EXPECT_TRUE(capture.contains("UserDefault.json"));
        }
        // The next change replaces the damaged file with a sound one.
        ud->setBoolForKey("music_on", false);
        ud->reload();
        EXPECT_FALSE(ud->getBoolForKey("music_on", true));
    }
}

TEST_F(Settings, AFolderThatCannotBeWrittenLogsAndKeepsTheValueInMemory) {
    fs::path blocked = dir / "blocked";
    // A plain file as a parent folder makes the write fail even for root, whom permission bits
    // would not stop.
    std::ofstream(blocked) << "a file where the folder should be";
    eng::FileUtils::getInstance().setWritablePath((blocked / "sub").string());
    testsupport::LogCapture capture;
    ud->setBoolForKey("music_on", false);
    EXPECT_TRUE(capture.contains("USERDEFAULT: cannot write"));
    EXPECT_FALSE(ud->getBoolForKey("music_on", true));
    EXPECT_FALSE(ud->flush());
}
