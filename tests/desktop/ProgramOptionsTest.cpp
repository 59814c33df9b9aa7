// The program's options that open a screen directly: wrong combinations and values are
// refused before any window opens, with status 64 and one line naming the problem.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// The status stays -1 when the program could not be started or did not exit by itself, so neither
// case can pass for an expected 0 or 64. The output holds standard output and standard error
// together.
struct Outcome {
    int status = -1;
    std::string output;
};

Outcome runZelvo(const std::string& args, const std::string& environment = "") {
    Outcome out;
    const std::string command = environment + " '" + ZELVO_PROGRAM + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe)) out.output += buffer.data();
    const int status = pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(ProgramOptionsTest, ScreenOptionsRefuseWhatCannotBeShown) {
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"--win 5000", "zelvo: --win needs --level"},
        {"--map --level 2", "zelvo: --level and the world map (--map, --start-dialog) exclude each other"},
        {"--start-dialog 3 --level 2", "zelvo: --level and the world map (--map, --start-dialog) exclude each other"},
        {"--start-dialog 0", "zelvo: --start-dialog needs a level number, not \"0\""},
        {"--start-dialog two", "zelvo: --start-dialog needs a level number, not \"two\""},
        {"--level 1 --win -3", "zelvo: --win needs a score, not \"-3\""},
        {"--level 1 --win", "zelvo: --win needs a score"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome got = runZelvo(c.args);
        EXPECT_EQ(got.status, 64);
        // Only the first line has to match. Without a line break find gives npos, and substr then
        // takes the whole output.
        EXPECT_EQ(got.output.substr(0, got.output.find('\n')), c.message);
    }
}

TEST(ProgramOptionsTest, HelpNamesTheScreenOptions) {
    const Outcome got = runZelvo("--help");
    EXPECT_EQ(got.status, 0);
    for (const char* option : {"--map", "--start-dialog N", "--win SCORE"})
        EXPECT_NE(got.output.find(option), std::string::npos) << option;
}

// The automatic player runs in `zelvo` itself and loads none of the window's libraries; the
// window's command lines reach the window's program (above), which loads them.
TEST(ProgramOptionsTest, AutoplayLoadsNoneOfTheWindowsLibraries) {
    const struct {
        const char* args;
        bool window;
    } cases[] = {{"autoplay --help", false}, {"--help", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome got = runZelvo(std::string(c.args) + " 2>&1", "LD_DEBUG=files");
        EXPECT_EQ(got.status, 0);
        EXPECT_NE(got.output.find("libstdc++"), std::string::npos) << "the loader's report is missing";
        for (const char* library : {"libSDL2", "libOpenGL", "libGL"})
            EXPECT_EQ(got.output.find(std::string("file=") + library) != std::string::npos, c.window) << library;
    }
}

} // namespace
