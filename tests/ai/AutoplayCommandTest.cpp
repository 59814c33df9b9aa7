// `zelvo autoplay` run as a program on the test levels: levels that cannot be played are
// named and make the exit status non-zero while the others still run; the JSON report
// agrees with the statistics lines; the number of worker processes changes nothing.
#include "AITestSupport.h"

#include <json/json.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Each test starts the program as a child process through runCommand, waits for it to end and
// judges it by what it leaves behind: exit status, standard output, standard error and the files
// it was told to write. run() wraps runCommand for autoplay lines on the test levels; tests that
// need a pseudo-terminal or a changed environment build the whole line themselves. A status still
// at -1 means the command did not start or did not exit normally.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, so a report that was never written fails
// later, at the parse or the search for its text.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The newline at the end of the text adds no empty entry: "a\nb\n" gives two, so the size is the
// number of lines printed.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class AutoplayCommandTest : public ::testing::Test {
  protected:
    // The process id keeps test programs running at the same time apart; within one process the
    // same name gives the same path again.
    std::string temp(const std::string& name) const {
        return ::testing::TempDir() + "autoplay_" + std::to_string(::getpid()) + "_" + name;
    }
    // `zelvo autoplay ARGS` on the test levels.
    Result run(const std::string& args) const {
        return runCommand(std::string(ZELVO_PROGRAM) + " autoplay " + args + " --assets " + aitest::fixtureAssets() +
                          " --assets " + aitest::fixtureTable());
    }
    Result runCommand(const std::string& line) const {
        const std::string errFile = temp("stderr.txt");
        // popen's pipe carries standard output only, so standard error goes through a file and the
        // two can be checked separately.
        const std::string command = line + " 2>" + errFile;
        Result r;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return r;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
        // The loop has read to the end of the output first: pclose waits for the child, and a
        // child blocked on a full pipe would never end. The error file is complete only after this
        // wait.
        const int status = pclose(pipe);
        // pclose returns a wait status, not the exit code. After an end by a signal there is no
        // exit code to take, and -1 matches none of the statuses the tests expect.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = readFile(errFile);
        std::remove(errFile.c_str());
        return r;
    }
};

TEST_F(AutoplayCommandTest, LevelsThatCannotBePlayedAreNamedAndTheOthersStillRun) {
    // 950 has a row but no file, 951 a file but no row, 952 a damaged file.
    const Result r = run("3 950-952 6 --plays 3 --seed 1 --jobs 2");
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // wins, stars and time after it are left open.
    EXPECT_EQ(out[0].rfind("nLevelID: 3, nTotalNum: 3, ", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind("nLevelID: 6, nTotalNum: 3, ", 0), 0u) << out[1];
    EXPECT_NE(r.err.find("level 950: the level file levels/level950.tmx is missing"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("level 951: no row for it in the parameter table"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("level 952: the level file levels/level952.tmx cannot be played"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("\r"), std::string::npos) << "no progress bar when stderr is no terminal";
}

TEST_F(AutoplayCommandTest, BadCommandLinesAreRefused) {
    // In turn: no level, zero plays, a job count that is no number, a range running backwards, an
    // unknown option.
    for (const char* args : {"", "3 --plays 0", "3 --jobs x", "3-1", "3 --frobnicate"}) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 64) << args;
        EXPECT_TRUE(r.out.empty()) << args;
        EXPECT_NE(r.err.find("usage: zelvo autoplay"), std::string::npos) << args;
    }
}

TEST_F(AutoplayCommandTest, JsonReportAgreesWithTheStatisticsLines) {
    const std::string json = temp("report.json");
    const std::string plot = temp("plot.svg");
    const Result r = run("3,5 950 --plays 4 --seed 9 --jobs 2 --json " + json + " --plot " + plot);
    // Level 950 has no file, which makes the status 1, yet the report must still cover levels 3
    // and 5.
    EXPECT_EQ(r.status, 1);
    Json::Value report;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(readFile(json));
    ASSERT_TRUE(Json::parseFromStream(builder, in, &report, &errors)) << errors;
    EXPECT_EQ(report["seed"].asInt(), 9);
    const Json::Value& levels = report["levels"];
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(levels.size(), 2u);
    ASSERT_EQ(out.size(), 2u);
    for (Json::ArrayIndex k = 0; k < levels.size(); ++k) {
        const Json::Value& l = levels[k];
        const Json::Value& stars = l["stars"];
        char line[256];
        // The line is rebuilt from the JSON values in the printed format, so a differing count, or
        // a time differing after rounding to two decimals, breaks the comparison.
        std::snprintf(line, sizeof line,
                      "nLevelID: %d, nTotalNum: %d, nWin: %d, n0Stars: %d, n1Stars: %d, n2Stars: %d, n3Stars: %d, "
                      "nTime: %.2f",
                      l["level"].asInt(), l["plays"].asInt(), l["wins"].asInt(), stars[0].asInt(), stars[1].asInt(),
                      stars[2].asInt(), stars[3].asInt(), l["time"].asDouble());
        EXPECT_EQ(out[k], line);
        EXPECT_EQ(l["line"].asString(), out[k]);
        // Each of the 4 plays falls into exactly one star class.
        EXPECT_EQ(stars[0].asInt() + stars[1].asInt() + stars[2].asInt() + stars[3].asInt(), 4);
        EXPECT_NEAR(l["winRate"].asDouble(), l["wins"].asInt() / 4.0, 1e-4);
        EXPECT_GT(l["meanMovesUsed"].asDouble(), 0);
        EXPECT_LE(l["meanMovesUsed"].asDouble(), 100);
    }
    EXPECT_EQ(levels[0]["level"].asInt(), 3);
    EXPECT_EQ(levels[1]["level"].asInt(), 5);
    ASSERT_EQ(report["errors"].size(), 1u);
    EXPECT_EQ(report["errors"][0]["level"].asInt(), 950);
    const std::string svg = readFile(plot);
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    std::remove(json.c_str());
    std::remove(plot.c_str());
}

TEST_F(AutoplayCommandTest, OneOrThreeWorkersGiveTheSameStatistics) {
    // Cuts each line before the time, which can differ between equal runs; a line without that
    // field is kept whole.
    auto withoutTimes = [](const std::string& out) {
        std::vector<std::string> kept;
        for (const std::string& line : lines(out)) kept.push_back(line.substr(0, line.find(", nTime:")));
        return kept;
    };
    const Result one = run("3-6 --plays 4 --seed 31 --jobs 1");
    const Result three = run("3-6 --plays 4 --seed 31 --jobs 3");
    // Differs from the run before only in the seed. Without it, the equality would also hold for a
    // program that ignored the seed.
    const Result other = run("3-6 --plays 4 --seed 32 --jobs 3");
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(three.status, 0) << three.err;
    // Keeps two empty outputs from passing as equal.
    ASSERT_EQ(lines(one.out).size(), 4u);
    EXPECT_EQ(withoutTimes(one.out), withoutTimes(three.out));
    EXPECT_NE(withoutTimes(one.out), withoutTimes(other.out)) << "the seed decides the plays";
}

TEST_F(AutoplayCommandTest, ProgressBarWithTheTimeLeftOnATerminal) {
    // `script` runs the command on a pseudo-terminal and copies what it shows.
    const std::string inner = std::string(ZELVO_PROGRAM) + " autoplay 3 6 --plays 20 --seed 2 --jobs 1 --assets " +
                              aitest::fixtureAssets() + " --assets " + aitest::fixtureTable();
    // With -e, script returns the command's own exit status. The terminal merges both of the
    // program's streams, so the bar shows up in r.out.
    const Result r = runCommand("script -qec '" + inner + "' /dev/null");
    ASSERT_EQ(r.status, 0) << r.err;
    // Return to the line start, erase to its end, then the bar's opening bracket.
    EXPECT_NE(r.out.find("\r\033[K["), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("/2 levels"), std::string::npos);
    // 2 levels of 20 plays each.
    EXPECT_NE(r.out.find("/40 plays"), std::string::npos);
    EXPECT_NE(r.out.find(" left"), std::string::npos) << "the estimated time left";
    EXPECT_NE(r.out.find("nLevelID: 3, nTotalNum: 20, "), std::string::npos);
    EXPECT_NE(r.out.find("nLevelID: 6, nTotalNum: 20, "), std::string::npos);
    // The bar is wiped before each statistics line and at the end.
    EXPECT_NE(r.out.find("\r\033[KnLevelID: 3"), std::string::npos);
}

TEST_F(AutoplayCommandTest, WithoutADisplayTheGameSaysSoAndPlaysLevelOneAutomatically) {
    // The variables are removed for this child only, so the test also works when started from a
    // desktop session.
    const Result r =
        runCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(ZELVO_PROGRAM) + " --seed 3");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> err = lines(r.err);
    ASSERT_FALSE(err.empty());
    EXPECT_NE(err[0].find("no display"), std::string::npos) << err[0];
    EXPECT_NE(err[0].find("playing level 1 automatically"), std::string::npos) << err[0];
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 1u) << r.out;
    // No play count was given, so the 1000 is the program's own choice.
    EXPECT_EQ(out[0].rfind("nLevelID: 1, nTotalNum: 1000, ", 0), 0u) << out[0];
}

} // namespace
