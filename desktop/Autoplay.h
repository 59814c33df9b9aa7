// `zelvo autoplay LEVEL... [options]`: the level designers' tool. Plays each level's series
// headless in worker processes (one level at a time each, handed out as workers become
// free), prints the statistics lines on stdout in level order, a progress bar on stderr
// when it is a terminal, and writes the optional JSON report and SVG plot. Exit status 0
// when every level was played, 1 when one could not be (its message names it; the others
// still run), 64 for a bad command line.
#pragma once

#include <string>
#include <vector>

// `args` are the words after "autoplay".
int runAutoplay(const std::vector<std::string>& args);
