/*
 * Plays a list of levels automatically, in this process or in several forked workers, and reports
 * the outcomes in list order. runAutoplay parses the options, fixes the seed and prepares the
 * process before any fork. With workers, the parent hands each one a level at a time over a pipe
 * and polls the answers, so a quick worker simply takes more levels. Both ways feed the same Run
 * object, which holds back a result line until those before it are printed. A worker that dies
 * costs only the level it was playing. Optional JSON and plot files are written at the end.
 */
#include "Autoplay.h"

#include "AutoplayOptions.h"
#include "AutoplayReport.h"
#include "AutoplayWorker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Messages from a worker, one per line:
//   "P <level> <plays finished>"
//   "R <level> <nTotalNum> <nWin> <n0> <n1> <n2> <n3> <nTime> <nWonAny> <a0> <a1> <a2> <a3> <moves>
//      <score>\t<line>" (a0..a3: the stars within the allowance)
//   "E <level>\t<message>"
// and to a worker: "<level>" to play, "0" to finish.

bool writeAll(int fd, const std::string& text) {
    // A pipe may take only part of the text, so the loop goes on from the first unwritten byte. A
    // signal interruption is retried; any other error, or a write of nothing, returns false.
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A text on one line of the protocol: tabs and line breaks become spaces.
std::string oneLine(std::string text) {
    for (char& ch : text)
        if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
    return text;
}

// The field order here must match the reads in parseResult, since the numbers carry no names. The
// tab ends the numbers and the newline ends the message, which is why free text goes through
// oneLine first. A failed level 12 becomes "E 12", a tab, then its error text.
std::string resultMessage(const LevelOutcome& o) {
    if (!o.ok) return "E " + std::to_string(o.level) + "\t" + oneLine(o.error) + "\n";
    const AIParamInfo& i = o.info;
    std::ostringstream s;
    s << "R " << o.level << ' ' << i.nTotalNum << ' ' << i.nWin << ' ' << i.n0Stars << ' ' << i.n1Stars << ' '
      << i.n2Stars << ' ' << i.n3Stars << ' ' << i.nTime << ' ' << i.nWonAny;
    for (int stars : i.starsInAllowance) s << ' ' << stars;
    s << ' ' << i.movesUsedSum << ' ' << i.scoreSum << '\t' << oneLine(o.line) << '\n';
    return s.str();
}

// Expects a message without its newline and longer than two characters, which the caller checks.
// Returns false if the tab or one of the numbers cannot be read.
bool parseResult(const std::string& message, LevelOutcome& o) {
    const size_t tab = message.find('\t');
    if (tab == std::string::npos) return false;
    // Skips the letter and its space and stops before the tab: in "E 12" followed by a tab, the
    // tab is at index 4, so two characters, "12", are taken.
    std::istringstream s(message.substr(2, tab - 2));
    if (message[0] == 'E') {
        if (!(s >> o.level)) return false;
        o.ok = false;
        o.error = message.substr(tab + 1);
        return true;
    }
    AIParamInfo& i = o.info;
    if (!(s >> o.level >> i.nTotalNum >> i.nWin >> i.n0Stars >> i.n1Stars >> i.n2Stars >> i.n3Stars >> i.nTime >>
          i.nWonAny >> i.starsInAllowance[0] >> i.starsInAllowance[1] >> i.starsInAllowance[2] >>
          i.starsInAllowance[3] >> i.movesUsedSum >> i.scoreSum))
        return false;
    i.nLevelID = o.level;
    o.ok = true;
    o.line = message.substr(tab + 1);
    return true;
}

// The run's state as the parent sees it: outcomes in level order, plays finished per level,
// and the progress bar.
class Run {
  public:
    // Keeps a reference to the options, so they must outlive the run. The bar is enabled only when
    // stderr is a terminal, which keeps control codes out of redirected logs.
    explicit Run(const AutoplayOptions& options)
        : m_options(options), m_outcomes(options.levels.size()), m_done(options.levels.size(), 0),
          m_finished(options.levels.size(), false), m_start(Clock::now()), m_bar(isatty(STDERR_FILENO) != 0) {
        for (size_t k = 0; k < options.levels.size(); ++k) {
            m_index[options.levels[k]] = k;
            m_outcomes[k].level = options.levels[k];
        }
    }

    void progress(int level, int plays) {
        const auto k = m_index.find(level);
        if (k == m_index.end()) return;
        // Capped at the requested number of plays so that one level cannot push the bar's total
        // past its maximum.
        m_done[k->second] = std::min(plays, m_options.plays);
        drawBar(false);
    }

    void finish(const LevelOutcome& outcome) {
        const auto k = m_index.find(outcome.level);
        // The first outcome of a level stands: later ones and unknown levels are ignored, so
        // nothing is counted or printed twice.
        if (k == m_index.end() || m_finished[k->second]) return;
        m_outcomes[k->second] = outcome;
        m_finished[k->second] = true;
        m_done[k->second] = m_options.plays;
        ++m_levelsDone;
        printReady();
        drawBar(false);
    }

    // Levels no worker could take count as not played.
    void finishMissing() {
        // Filling the gaps also lets printReady move past them and print finished levels that were
        // waiting behind.
        for (size_t k = 0; k < m_outcomes.size(); ++k)
            if (!m_finished[k]) {
                LevelOutcome lost;
                lost.level = m_outcomes[k].level;
                lost.error = "level " + std::to_string(lost.level) + ": no worker process could play it";
                finish(lost);
            }
    }

    const std::vector<LevelOutcome>& outcomes() const { return m_outcomes; }
    bool allOk() const {
        return std::all_of(m_outcomes.begin(), m_outcomes.end(), [](const LevelOutcome& o) { return o.ok; });
    }
    void endBar() {
        drawBar(true);
        if (m_bar && m_barShown) std::fputs("\r\033[K", stderr);
    }

  private:
    // Lines of the levels finished so far that follow the last one printed, in level order.
    void printReady() {
        // With levels 1, 2, 3 finishing in the order 3, 1, 2, the first call prints nothing, the
        // second prints 1, and the third prints 2 and 3.
        while (m_printed < m_outcomes.size() && m_finished[m_printed]) {
            clearBar();
            const LevelOutcome& o = m_outcomes[m_printed];
            if (o.ok) {
                std::fprintf(stdout, "%s\n", o.line.c_str());
                // Flushed at once so that a result shows up as it is reached even when stdout is a
                // pipe or a file.
                std::fflush(stdout);
            } else {
                std::fprintf(stderr, "zelvo autoplay: %s\n", o.error.c_str());
            }
            ++m_printed;
        }
    }
    void clearBar() {
        // The carriage return goes to the start of the line and the escape code erases to its end,
        // so a result line does not mix with the bar.
        if (m_bar && m_barShown) std::fputs("\r\033[K", stderr);
        m_barShown = false;
    }
    void drawBar(bool force) {
        if (!m_bar) return;
        const Clock::time_point now = Clock::now();
        // At most about ten redraws a second, however fast progress messages arrive. After
        // clearBar the bar counts as not shown, so it comes back without waiting.
        if (!force && m_barShown && now - m_lastDraw < std::chrono::milliseconds(100)) return;
        m_lastDraw = now;
        long done = 0;
        for (int d : m_done) done += d;
        winsize size{};
        // Falls back to 80 columns when the terminal does not tell its size or reports zero.
        const int width = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
        const double elapsed = std::chrono::duration<double>(now - m_start).count();
        const std::string line =
            autoplay::progressLine(done, static_cast<long>(m_options.plays) * static_cast<long>(m_done.size()),
                                   m_levelsDone, static_cast<int>(m_done.size()), elapsed, width);
        std::fprintf(stderr, "\r\033[K%s", line.c_str());
        std::fflush(stderr);
        m_barShown = true;
    }

    const AutoplayOptions& m_options;
    std::vector<LevelOutcome> m_outcomes;
    std::vector<int> m_done;
    std::vector<bool> m_finished;
    // From level number to its position in the three vectors above.
    std::map<int, size_t> m_index;
    // Position of the first outcome not printed yet; those before it have been written out.
    size_t m_printed = 0;
    int m_levelsDone = 0;
    Clock::time_point m_start;
    Clock::time_point m_lastDraw;
    bool m_bar;
    bool m_barShown = false;
};

// A worker process and its two pipes.
struct Worker {
    // A pid or descriptor of -1 means there is none; the poll loop skips a worker whose fromWorker
    // is -1.
    pid_t pid = -1;
    int toWorker = -1;
    int fromWorker = -1;
    int level = 0;  // the level it plays, 0 when idle
    // Bytes read but not yet ended by a newline, kept for the next read.
    std::string buffer;
};

// The child's side: levels come in, messages go out, until "0" or the end of the pipe.
[[noreturn]] void workerMain(int in, int out, const AutoplayOptions& options, long seed) {
    FILE* commands = fdopen(in, "r");
    char text[32];
    while (commands && std::fgets(text, sizeof text, commands)) {
        const int level = std::atoi(text);
        // atoi gives 0 for "0" and for text that is not a number, so both end the worker.
        if (level <= 0) break;
        LevelOutcome outcome = autoplay::playLevel(level, options, seed, [out, level](int plays) {
            writeAll(out, "P " + std::to_string(level) + " " + std::to_string(plays) + "\n");
        });
        // A failed write means the parent no longer reads, so there is no point in playing on.
        // SIGPIPE is already ignored when the worker is forked, so the write returns an error
        // instead of killing it.
        if (!writeAll(out, resultMessage(outcome))) break;
    }
    std::fflush(nullptr);
    // _exit skips the exit handlers and static destructors inherited from the parent, which are
    // not the child's to run. It does not flush stdio either, hence the line before.
    _exit(0);
}

// Makes two pipes, forks, and fills w in the parent; the child never returns from here. On failure
// the descriptors opened so far are closed and w is left as it was.
bool startWorker(Worker& w, std::vector<Worker>& all, const AutoplayOptions& options, long seed) {
    int down[2], up[2];
    if (pipe(down) != 0) return false;
    if (pipe(up) != 0) {
        close(down[0]);
        close(down[1]);
        return false;
    }
    // Text still buffered at the fork would be copied into the child and written a second time by
    // its own flush.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {down[0], down[1], up[0], up[1]}) close(fd);
        return false;
    }
    if (pid == 0) {
        // Only its own two ends stay open, so every worker sees the end of its pipe when the
        // parent closes it.
        for (const Worker& other : all) {
            // Stopped workers hold -1 here, and so does the one being started, because the parent
            // sets its fields only after the fork.
            if (other.toWorker >= 0) close(other.toWorker);
            if (other.fromWorker >= 0) close(other.fromWorker);
        }
        close(down[1]);
        close(up[0]);
        workerMain(down[0], up[1], options, seed);
    }
    // The parent must give up the child's ends: while it held the write end of the up pipe, it
    // would never read an end of file when the worker dies.
    close(down[0]);
    close(up[1]);
    w.pid = pid;
    w.toWorker = down[1];
    w.fromWorker = up[0];
    w.level = 0;
    w.buffer.clear();
    return true;
}

void stopWorker(Worker& w) {
    // Closing comes before waiting: an idle worker leaves its read loop only at the end of its
    // command pipe, so waiting first would block forever. Calling this on a stopped worker does
    // nothing.
    if (w.toWorker >= 0) close(w.toWorker);
    if (w.fromWorker >= 0) close(w.fromWorker);
    w.toWorker = w.fromWorker = -1;
    if (w.pid > 0) {
        int status = 0;
        // Collects the exited child so that it does not stay as a zombie; a wait broken by a
        // signal is repeated.
        while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    w.pid = -1;
}

void runInWorkers(Run& run, const AutoplayOptions& options, long seed, int jobs) {
    // Writing to a worker that has died would otherwise kill the parent; now writeAll returns
    // false and the level is reported as lost.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<int>& levels = options.levels;
    size_t next = 0;
    std::vector<Worker> workers(static_cast<size_t>(jobs));
    // Gives the worker the next level, or stops it when none are left. next moves on before the
    // write, so a level that could not be delivered is reported as lost and not tried again.
    auto handOut = [&](Worker& w) {
        if (next < levels.size()) {
            w.level = levels[next++];
            if (writeAll(w.toWorker, std::to_string(w.level) + "\n")) return;
            LevelOutcome lost;
            lost.level = w.level;
            lost.error = "level " + std::to_string(w.level) + ": its worker process cannot be reached";
            run.finish(lost);
            w.level = 0;
        }
        stopWorker(w);
    };
    for (Worker& w : workers) {
        if (!startWorker(w, workers, options, seed)) {
            std::fprintf(stderr, "zelvo autoplay: cannot start a worker process (%s)\n", std::strerror(errno));
            // The workers that did start share the whole queue. If none start, the loop below ends
            // at once and finishMissing reports the levels.
            continue;
        }
        handOut(w);
    }
    for (;;) {
        // Rebuilt each round because workers stop and restart, which changes their descriptors.
        std::vector<pollfd> fds;
        std::vector<Worker*> owners;
        for (Worker& w : workers)
            if (w.fromWorker >= 0) {
                fds.push_back({w.fromWorker, POLLIN, 0});
                owners.push_back(&w);
            }
        if (fds.empty()) break;
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t k = 0; k < fds.size(); ++k) {
            // A worker that has exited may raise only a hang-up without readable data; the read
            // below then returns 0 and takes the path for an ended worker.
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = *owners[k];
            char chunk[4096];
            const ssize_t n = ::read(w.fromWorker, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // The worker ended; a level it was playing is lost, the rest go on elsewhere.
                const int level = w.level;
                stopWorker(w);
                if (level > 0) {
                    LevelOutcome lost;
                    lost.level = level;
                    lost.error = "level " + std::to_string(level) + ": the worker process playing it stopped";
                    run.finish(lost);
                    // A replacement is forked only while levels remain. It reuses the same slot,
                    // and handOut gives it the next level, not the lost one.
                    if (next < levels.size() && startWorker(w, workers, options, seed)) handOut(w);
                }
                continue;
            }
            w.buffer.append(chunk, static_cast<size_t>(n));
            size_t end;
            // One read can hold several messages or part of one. After "P 7 3", a newline and "R
            // 7", the first is handled and "R 7" waits in the buffer for the rest.
            while ((end = w.buffer.find('\n')) != std::string::npos) {
                const std::string message = w.buffer.substr(0, end);
                w.buffer.erase(0, end + 1);
                if (message.size() > 2 && message[0] == 'P') {
                    int level = 0, plays = 0;
                    if (std::sscanf(message.c_str() + 2, "%d %d", &level, &plays) == 2) run.progress(level, plays);
                    continue;
                }
                LevelOutcome outcome;
                if (message.size() > 2 && parseResult(message, outcome)) {
                    run.finish(outcome);
                    // Cleared before handing out, so that a worker ending while idle is not
                    // reported as having lost a level.
                    w.level = 0;
                    handOut(w);
                    // handOut stops the worker when the queue is empty, so its remaining buffer no
                    // longer matters.
                    if (w.fromWorker < 0) break;
                }
            }
        }
    }
}

long clockSeed() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // Joins the last five digits of the seconds with the microseconds: 1700000123 s and 45 us give
    // 123000045. The result stays below 100000000000.
    return static_cast<long>(now.tv_sec % 100000) * 1000000L + now.tv_usec;
}

} // namespace

// Returns 64 for bad arguments, 0 when help was asked for or all went well, and 1 when a level
// failed or a report could not be written.
int runAutoplay(const std::vector<std::string>& args) {
    AutoplayOptions options;
    std::string error;
    if (!parseAutoplayOptions(args, options, error)) {
        std::fprintf(stderr, "zelvo autoplay: %s\n%s", error.c_str(), autoplayUsageText());
        return 64;
    }
    if (options.help) {
        std::fputs(autoplayUsageText(), stdout);
        return 0;
    }
    // One seed goes to each playLevel call, whichever process makes it, so it does not depend on
    // how levels are shared out.
    const long seed = options.haveSeed ? options.seed : clockSeed();
    if (!options.haveSeed) std::fprintf(stderr, "zelvo autoplay: seed %ld (give --seed %ld to repeat this run)\n", seed, seed);
    // sysconf returns -1 when it cannot tell the number of processors; max turns that into one
    // job.
    int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    // A worker beyond the number of levels would have nothing to play: 3 levels on 8 processors
    // use 3 jobs.
    jobs = std::min(jobs, static_cast<int>(options.levels.size()));

    // Done before any fork, so that the workers inherit the prepared process.
    autoplay::setUpProcess(options);
    Run run(options);
    if (jobs <= 1) {
        for (int level : options.levels)
            run.finish(autoplay::playLevel(level, options, seed, [&run, level](int plays) { run.progress(level, plays); }));
    } else {
        runInWorkers(run, options, seed, jobs);
    }
    run.finishMissing();
    run.endBar();

    // In the lines below the write stands to the left of "&& ok", so the reports are written even
    // when a level has failed, and a failed write still turns the result to false.
    bool ok = run.allOk();
    if (!options.json.empty())
        ok = autoplay::writeTextFile(options.json, autoplay::jsonReport(run.outcomes(), seed, options.plays)) && ok;
    if (!options.plot.empty()) ok = autoplay::writeTextFile(options.plot, autoplay::svgPlot(run.outcomes())) && ok;
    return ok ? 0 : 1;
}
