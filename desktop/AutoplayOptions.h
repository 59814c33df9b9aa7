// The command line of `zelvo autoplay LEVEL... [options]`.
#pragma once

#include <string>
#include <vector>

struct AutoplayOptions {
    std::vector<int> levels;          // ascending, each once
    int plays = 1000;                 // plays per level
    bool haveSeed = false;
    long seed = 0;
    int jobs = 0;                     // worker processes; 0: one per core
    std::vector<std::string> assets;  // searched in this order before the bundled assets
    std::string data;                 // the writable folder
    std::string json;                 // the machine-readable report
    std::string plot;                 // the SVG plot
    bool help = false;
};

// Reads the arguments after "autoplay"; false with a message in `error` for an unknown
// option, a bad value or no level. Levels are numbers, ranges ("3-7") or comma lists.
bool parseAutoplayOptions(const std::vector<std::string>& args, AutoplayOptions& out, std::string& error);
const char* autoplayUsageText();
