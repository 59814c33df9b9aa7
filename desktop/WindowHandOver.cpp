#include "WindowHandOver.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
// The window's program in the folder of the running one (found by the search path when the
// running one cannot tell where it lies).
std::string windowProgram() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return ZELVO_WINDOW_PROGRAM;
    self[length] = '\0';
    std::string path(self);
    const size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + ZELVO_WINDOW_PROGRAM;
}
} // namespace

int handOverToWindow(int argc, char** argv) {
    const std::string program = windowProgram();
    std::vector<char*> args(argv, argv + argc);
    args.push_back(nullptr);
    if (program.find('/') != std::string::npos)
        execv(program.c_str(), args.data());
    else
        execvp(program.c_str(), args.data());
    std::fprintf(stderr, "zelvo: the game window's program %s does not start: %s\n", program.c_str(),
                 std::strerror(errno));
    return 2;
}
