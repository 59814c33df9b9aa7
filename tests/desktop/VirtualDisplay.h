// A virtual X server (Xvfb) of a test program's own, on a display number it picks itself.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

inline bool onPath(const char* program) {
    const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// A virtual X server of its own for the test program's lifetime.
class VirtualDisplay {
  public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {0};
        // The reading end stays open while the server runs: it may write to it again.
        m_pipe = fds[0];
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        if (n <= 0)
            return false;
        m_display = ":" + std::to_string(std::atoi(buf));
        return true;
    }
    ~VirtualDisplay() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_pipe >= 0)
            close(m_pipe);
    }
    const std::string& name() const { return m_display; }

  private:
    pid_t m_pid = -1;
    int m_pipe = -1;
    std::string m_display;
};
