/*
 * Turns the words after "autoplay" into an AutoplayOptions. parseAutoplayOptions walks the words
 * once: a word starting with a dash is looked up as an option and may consume the next word as its
 * value, and other words go through addLevels into the level list. Numbers pass through toLong,
 * which accepts a text as a whole or not at all. Once the words are read, the list is sorted and
 * stripped of duplicates, which gives the order the struct promises. Parsing stops at the first
 * error, and fields set before it keep their new values.
 */
#include "AutoplayOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

// These bounds fit in an int, so the narrowing casts after the range checks lose nothing.
constexpr long MAX_LEVEL = 100000;
constexpr long MAX_PLAYS = 10000000;
constexpr long MAX_JOBS = 1024;

bool toLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would reject a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}

// "7", "3-7" or "1,4,9-12" into levels; false for anything else.
bool addLevels(const std::string& text, std::vector<int>& levels) {
    size_t start = 0;
    // An end equal to the size still runs once more, so "1," yields an empty last part, which
    // toLong refuses. Without a trailing comma, start ends at size + 1 and the loop stops.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, comma - start);
        // Searching from the second character leaves a leading minus to the number: "-3" is read
        // as -3 and fails the range check below instead of being split.
        const size_t dash = part.find('-', 1);
        long first = 0, last = 0;
        if (dash == std::string::npos) {
            if (!toLong(part, first)) return false;
            last = first;
        } else if (!toLong(part.substr(0, dash), first) || !toLong(part.substr(dash + 1), last)) {
            return false;
        }
        // Checked before the expansion, so a huge or reversed range adds nothing; parts already
        // added stay in the list.
        if (first < 1 || last < first || last > MAX_LEVEL) return false;
        for (long level = first; level <= last; ++level) levels.push_back(static_cast<int>(level));
        start = comma + 1;
    }
    return true;
}

} // namespace

// The defaults named here repeat the initial values in AutoplayOptions; change both together.
const char* autoplayUsageText() {
    return "usage: zelvo autoplay LEVEL... [options]\n"
           "  plays each level many times by rule, headless, and prints one statistics line per level\n"
           "  LEVEL                a level number, a range such as 1-100, or a comma list\n"
           "  --plays N            plays per level (default 1000)\n"
           "  --seed S             seed of the plays (the same seed gives the same statistics)\n"
           "  --jobs J             worker processes (default: one per core)\n"
           "  --assets DIR         search DIR before the bundled assets (may be repeated)\n"
           "  --data DIR           the writable folder\n"
           "  --json FILE          write a JSON report per level\n"
           "  --plot FILE          write an SVG plot of win rate and star shares by level\n"
           "  --help               this text\n";
}

bool parseAutoplayOptions(const std::vector<std::string>& args, AutoplayOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        const std::string value = hasValue ? args[i + 1] : std::string();
        // Reports a missing value but does not step over a present one; the caller does that.
        auto need = [&](const char* what) {
            if (!hasValue) error = arg + " needs " + what;
            return hasValue;
        };
        auto number = [&](long low, long high, long& out) {
            if (!need("a number")) return false;
            if (!toLong(value, out) || out < low || out > high) {
                error = arg + " needs a number from " + std::to_string(low) + " to " + std::to_string(high) +
                        ", not \"" + value + "\"";
                return false;
            }
            // Steps past the value, so branches using this helper must not advance i again.
            ++i;
            return true;
        };
        long n = 0;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--plays") {
            if (!number(1, MAX_PLAYS, n)) return false;
            o.plays = static_cast<int>(n);
        } else if (arg == "--jobs") {
            if (!number(1, MAX_JOBS, n)) return false;
            o.jobs = static_cast<int>(n);
        } else if (arg == "--seed") {
            if (!need("a number")) return false;
            if (!toLong(value, o.seed)) {
                error = "--seed needs a number, not \"" + value + "\"";
                return false;
            }
            o.haveSeed = true;
            ++i;
        } else if (arg == "--assets" || arg == "--data" || arg == "--json" || arg == "--plot") {
            if (!need(arg == "--assets" || arg == "--data" ? "a folder" : "a file name")) return false;
            if (arg == "--assets")
                o.assets.push_back(value);
            else
                (arg == "--data" ? o.data : arg == "--json" ? o.json : o.plot) = value;
            ++i;
        } else if (!arg.empty() && arg[0] != '-') {
            if (!addLevels(arg, o.levels)) {
                error = "\"" + arg + "\" is no level, range or list of levels";
                return false;
            }
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    // std::unique drops equal neighbours only, hence the sort first: "5 3-5" becomes 3, 4, 5.
    std::sort(o.levels.begin(), o.levels.end());
    o.levels.erase(std::unique(o.levels.begin(), o.levels.end()), o.levels.end());
    if (o.levels.empty() && !o.help) {
        error = "no level to play";
        return false;
    }
    return true;
}
