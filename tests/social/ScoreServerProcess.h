// The real score server program (zelvo-score-server) as a child process of a test, on a
// free loopback port with a storage folder of the test's own; stopped when it goes out of
// scope. Only where the build names the program (ZELVO_SCORE_SERVER_PROGRAM).
#pragma once

#ifdef ZELVO_SCORE_SERVER_PROGRAM

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace socialtest {

// zelvo-score-server as a child process; the port comes from its start-up line.
class ServerProcess {
  public:
    ServerProcess(const std::string& dataDir, const std::vector<std::string>& extra) {
        int out[2];
        if (pipe(out) != 0)
            return;
        std::vector<std::string> args = {
            ZELVO_SCORE_SERVER_PROGRAM, "--host", "127.0.0.1", "--port", "0", "--data", dataDir};
        args.insert(args.end(), extra.begin(), extra.end());
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        m_output = out[0];
        std::string line;
        char c = 0;
        pollfd p{m_output, POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(m_output, &c, 1) == 1 && c != '\n')
            line += c;
        size_t at = line.find("(port ");
        if (at != std::string::npos)
            m_port = std::atoi(line.c_str() + at + 6);
    }
    ~ServerProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            close(m_output);
    }
    int port() const { return m_port; }

  private:
    pid_t m_pid = -1;
    int m_output = -1;
    int m_port = -1;
};

} // namespace socialtest

#endif
