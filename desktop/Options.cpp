/*
 * Reads the command line of the game itself into an Options. parseOptions goes through the words
 * once, checking each value as it meets it, and reports the first problem in error. Rules that
 * involve several options wait until the loop is done, so the order in which options are typed
 * does not matter. A repeated option overwrites its earlier value. On failure the fields already
 * set stay set, so the result is meant for use only after true.
 */
#include "Options.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

// Accepts the text only if strtol consumes it to the end, so "12a" fails, and leaves out untouched
// on failure. Null and empty text are refused up front because strtol would report 0 for an empty
// one.
bool toLong(const char* text, long& out) {
    if (!text || !*text)
        return false;
    char* end = nullptr;
    // Cleared first because strtol reports overflow through errno and leaves an older value in
    // place otherwise.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || *end)
        return false;
    out = v;
    return true;
}

bool toDouble(const char* text, double& out) {
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with negative numbers.
    if (*end || !(v >= 0))
        return false;
    out = v;
    return true;
}

} // namespace

const char* usageText() {
    return "usage: zelvo [options]\n"
           "       zelvo autoplay LEVEL... [options]   (zelvo autoplay --help)\n"
           "  --level N            open level N directly\n"
           "  --map                start at the world map (the start-up loading done, no splash)\n"
           "  --start-dialog N     start at the world map with level N's start dialog open, as a\n"
           "                       tap on that level opens it\n"
           "  --win SCORE          with --level: end the level as soon as it runs, won with SCORE\n"
           "                       points; the game's own end of level stores the result in the\n"
           "                       --data folder and opens the win dialog\n"
           "  --seed S             seed the random generator (reproducible boards)\n"
           "  --assets DIR         search DIR before the bundled assets\n"
           "  --data DIR           the writable folder (player database, settings)\n"
           "  --screenshot FILE    save the window as a PNG and quit ...\n"
           "  --after SECONDS      ... once the game has run this long (default 3; game time,\n"
           "                       which a slow machine stretches)\n"
           "  --size WxH           window size in pixels (default 480x720)\n"
           "  --help               this text\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null when the option is the last word. The branches call need before building a message
        // from it, since a std::string must not be made from a null pointer.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto need = [&](const char* what) {
            if (!value)
                error = arg + " needs " + what;
            return value != nullptr;
        };
        long n = 0;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--level") {
            if (!need("a level number"))
                return false;
            // The order matters: n holds the parsed number only once toLong has succeeded. The
            // upper bound also keeps the cast to int below lossless.
            if (!toLong(value, n) || n < 1 || n > 100000) {
                error = "--level needs a level number, not \"" + std::string(value) + "\"";
                return false;
            }
            o.level = int(n);
            ++i;
        } else if (arg == "--map") {
            o.map = true;
        } else if (arg == "--start-dialog" || arg == "--win") {
            if (!need(arg == "--win" ? "a score" : "a level number"))
                return false;
            // A score may be 0 while a level starts at 1. The score's limit fits in an int, which
            // firstScene relies on when it converts winScore.
            if (!toLong(value, n) || n < (arg == "--win" ? 0 : 1) || n > (arg == "--win" ? 100000000 : 100000)) {
                error = arg + (arg == "--win" ? " needs a score" : " needs a level number") + ", not \"" +
                        std::string(value) + "\"";
                return false;
            }
            if (arg == "--win")
                o.winScore = n;
            else
                o.startDialog = int(n);
            ++i;
        } else if (arg == "--seed") {
            if (!need("a number"))
                return false;
            if (!toLong(value, n)) {
                error = "--seed needs a number, not \"" + std::string(value) + "\"";
                return false;
            }
            o.seed = n;
            o.haveSeed = true;
            ++i;
        } else if (arg == "--assets" || arg == "--data" || arg == "--screenshot") {
            if (!need("a path"))
                return false;
            (arg == "--assets" ? o.assets : arg == "--data" ? o.data : o.screenshot) = value;
            ++i;
        } else if (arg == "--after") {
            if (!need("seconds"))
                return false;
            if (!toDouble(value, o.after)) {
                error = "--after needs a number of seconds, not \"" + std::string(value) + "\"";
                return false;
            }
            ++i;
        } else if (arg == "--size") {
            if (!need("WxH"))
                return false;
            int w = 0, h = 0;
            char x = 0;
            char extra = 0;
            // The fourth conversion exists to fail: "480x720" fills three fields and passes,
            // "480x720px" fills a fourth and is refused, and "480x" stops at two. The size limits
            // apply to each side separately.
            if (std::sscanf(value, "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 64 || h < 64 ||
                w > 8192 || h > 8192) {
                error = "--size needs WxH, not \"" + std::string(value) + "\"";
                return false;
            }
            o.width = w;
            o.height = h;
            ++i;
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    // Must come before the next check, so that --level 3 with --start-dialog 5 is refused just
    // like --level with --map.
    if (o.startDialog > 0)
        o.map = true;
    if (o.map && o.level > 0) {
        error = "--level and the world map (--map, --start-dialog) exclude each other";
        return false;
    }
    // A score of 0 counts as given, so an absent one has to be negative; level 0 stands for no
    // level asked for.
    if (o.winScore >= 0 && o.level == 0) {
        error = "--win needs --level";
        return false;
    }
    return true;
}
