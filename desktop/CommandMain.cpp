// `zelvo`: `zelvo autoplay ...` runs here; the game in its window (every other command line)
// runs in the window's program, which this process becomes (WindowHandOver).
#include "Autoplay.h"
#include "WindowHandOver.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "autoplay")
        return runAutoplay(std::vector<std::string>(argv + 2, argv + argc));
    return handOverToWindow(argc, argv);
}
