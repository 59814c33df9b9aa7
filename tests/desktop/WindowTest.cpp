// The game in a real window on a virtual X display (Xvfb): the splash, a level, the world
// map, the level start dialog and the win dialog drawn by the OpenGL renderer match their
// stored pictures, and a fish dragged with the mouse (xdotool) makes a match that changes
// the board. Skipped with a message when Xvfb or xdotool is missing.
#include "VirtualDisplay.h"

#include "platform/Image.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

bool load(const std::string& path, Picture& out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !data.empty() && eng::Image::decode(data, path, out.width, out.height, out.rgba);
}

// Share of pixels inside the rectangle whose colour differs by more than `threshold` in
// some channel.
double differingShare(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1,
                      int threshold = 48) {
    long differing = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs |= std::abs(int(p[c]) - int(q[c])) > threshold;
            differing += differs;
            ++total;
        }
    return total ? double(differing) / double(total) : 0;
}

class WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!onPath("Xvfb") || !onPath("xdotool")) {
            s_skip = "Xvfb or xdotool is not installed (scripts/setup.sh installs them)";
            return;
        }
        s_display = new VirtualDisplay();
        if (!s_display->start())
            s_skip = "Xvfb does not start";
    }
    static void TearDownTestSuite() {
        delete s_display;
        s_display = nullptr;
    }
    void SetUp() override {
        if (!s_skip.empty())
            GTEST_SKIP() << s_skip;
        m_dir = ::testing::TempDir() + "zelvo_window_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(std::system(("rm -rf '" + m_dir + "' && mkdir -p '" + m_dir + "/data'").c_str()), 0);
    }
    void TearDown() override {
        if (!m_dir.empty())
            std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    // Runs a shell command with the virtual display; its exit status.
    int run(const std::string& command) {
        // In a sanitizer build the game is checked for memory errors but not for leaks: the
        // leak checker's stop-the-world pass can crash on the GL driver's rasteriser threads
        // at exit. The renderer's own leaks are checked in-process by the GL renderer tests.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string sanitizer = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
        const std::string full = "export DISPLAY=" + s_display->name() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS='" +
                                 sanitizer + "'; " + command;
        const int status = std::system(full.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string zelvo(const std::string& args) const {
        return std::string("'") + ZELVO_PROGRAM + "' --data '" + m_dir + "/data' --seed 7 " + args;
    }

    static VirtualDisplay* s_display;
    static std::string s_skip;
    std::string m_dir;
};

VirtualDisplay* WindowTest::s_display = nullptr;
std::string WindowTest::s_skip;

// Window 480x720: the 640x960 design area at 0.75 pixels per point, the board of cells of
// 128 points at 0.6 centred in it: a cell is 57.6 pixels.
constexpr double kCell = 57.6;
struct Board {
    int rows, columns;
    double left() const { return 240 - kCell * columns / 2; }
    double top() const { return 360 - kCell * rows / 2; }
    int x(double column) const { return int(left() + kCell * column); }
    int y(double row) const { return int(top() + kCell * row); }
};

// The whole window against a stored picture.
void expectLooksLike(const Picture& got, const std::string& reference, double tolerance) {
    Picture want;
    ASSERT_TRUE(load(std::string(ZELVO_TEST_FIXTURES) + "/desktop/" + reference, want)) << reference;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_LT(differingShare(got, want, 0, 0, got.width, got.height), tolerance) << reference;
}

TEST_F(WindowTest, SplashMatchesItsStoredPicture) {
    const std::string shot = m_dir + "/splash.png";
    ASSERT_EQ(run(zelvo("--screenshot '" + shot + "' --after 2")), 0);
    Picture got;
    ASSERT_TRUE(load(shot, got));
    expectLooksLike(got, "splash.png", 0.02);
}

TEST_F(WindowTest, LevelMatchesItsStoredPicture) {
    // Half a second after the target announcement has gone (2 s) and before the tutorial's
    // first step comes up (after 3 s).
    const std::string shot = m_dir + "/level1.png";
    ASSERT_EQ(run(zelvo("--level 1 --screenshot '" + shot + "' --after 2.5")), 0);
    Picture got, want;
    ASSERT_TRUE(load(shot, got));
    ASSERT_TRUE(load(std::string(ZELVO_TEST_FIXTURES) + "/desktop/level1.png", want));
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    // Idle pieces wobble and the hint pulses, so a few per cent of the board may differ, and
    // the bars around it grow with the game; a renderer that draws nothing, misplaces the
    // board or loses its colours differs almost everywhere.
    const Board board{7, 7};
    expectLooksLike(got, "level1.png", 0.12);
    EXPECT_LT(differingShare(got, want, board.x(0), board.y(0), board.x(7), board.y(7)), 0.06);
}

// The screens reached through the program's own options, each against its stored picture:
// the world map (the current level's button pulses, so a few per cent may differ), the
// level start dialog over the map, and the win dialog over a level won at once (the board
// below it moves, dimmed). Within the dialog's own panel the picture is still, so there the
// tolerance is tight: a lost nine-slice panel, font or button fails it.
struct ScreenCase {
    const char* name;
    const char* args;
    const char* reference;
    int x0, y0, x1, y1; // the still part, window pixels
};

TEST_F(WindowTest, ScreensMatchTheirStoredPictures) {
    const ScreenCase cases[] = {
        {"map", "--map", "map.png", 0, 0, 480, 300},
        {"start_dialog", "--start-dialog 1", "start_dialog.png", 40, 40, 440, 480},
        {"win_dialog", "--level 1 --win 5000", "win_dialog.png", 60, 110, 420, 600},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shot = m_dir + "/" + c.name + ".png";
        ASSERT_EQ(run(zelvo(std::string(c.args) + " --screenshot '" + shot + "' --after 3")), 0);
        Picture got, want;
        ASSERT_TRUE(load(shot, got));
        ASSERT_TRUE(load(std::string(ZELVO_TEST_FIXTURES) + "/desktop/" + c.reference, want));
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        expectLooksLike(got, c.reference, 0.04);
        EXPECT_LT(differingShare(got, want, c.x0, c.y0, c.x1, c.y1), 0.01) << c.reference;
    }
}

TEST_F(WindowTest, DraggingAFishWithTheMouseMakesAMatch) {
    // Level 3 (level 1 opens with a tutorial that only lets its own swap through). The same
    // seed gives the same board: one run stays still, in the other the mouse drags the fish
    // of row 6, column 4 one cell left, which lines up three of a kind in columns 1 to 3. The
    // drag starts 3 s after the window shows, once the target announcement (which takes
    // every touch for its 2 s) has gone.
    const Board board{8, 8};
    const std::string still = m_dir + "/still.png", moved = m_dir + "/moved.png";
    ASSERT_EQ(run(zelvo("--level 3 --screenshot '" + still + "' --after 6")), 0);

    const int y = board.y(6.5), x0 = board.x(4.5), x1 = board.x(3.5);
    auto at = [&](int x) { return " mousemove --window $W " + std::to_string(x) + " " + std::to_string(y); };
    const std::string drag =
        "W=$(xdotool search --sync --onlyvisible --name '^Zelvo Story$' | head -1) && sleep 3 && xdotool" + at(x0) +
        " mousedown 1 sleep 0.1" + at((x0 + x1) / 2) + " sleep 0.1" + at(x1) + " sleep 0.1 mouseup 1";
    ASSERT_EQ(run("( " + zelvo("--level 3 --screenshot '" + moved + "' --after 6") + " & Z=$!; " + drag +
                  "; D=$?; wait $Z; Z=$?; [ $D -eq 0 ] && exit $Z || exit 90 )"),
              0);

    Picture a, b;
    ASSERT_TRUE(load(still, a));
    ASSERT_TRUE(load(moved, b));
    ASSERT_EQ(a.width, b.width);
    // The three fish went and the columns above them fell in; the far right stayed.
    EXPECT_GT(differingShare(a, b, board.x(1), board.y(0), board.x(4), board.y(7)), 0.25);
    EXPECT_LT(differingShare(a, b, board.x(6), board.y(0), board.x(8), board.y(8)), 0.05);
    // The move counter at the top left (18 before) shows another number; the level's
    // name above it is the same.
    EXPECT_GT(differingShare(a, b, 20, 55, 90, 90), 0.03);
    EXPECT_LT(differingShare(a, b, 10, 8, 100, 32), 0.01);
}

} // namespace
