// The command line of `zelvo`.
#pragma once

#include <string>

struct Options {
    int level = 0; // 0: start from the first screen
    bool map = false;    // start at the world map
    int startDialog = 0; // on the world map, open this level's start dialog
    long winScore = -1;  // with a level: end it at once as won with this score
    bool haveSeed = false;
    long seed = 0;
    std::string assets;     // searched before the bundled assets
    std::string data;       // the writable folder
    std::string screenshot; // a PNG written after `after` seconds, then the program ends
    double after = 3;
    int width = 480, height = 720;
    bool help = false;
};

// false with a message in `error` for an unknown option or a bad value.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usageText();
