// zelvo-score-server: the game's score server on loopback (see --help).
#include "ScoreServer.h"
#include "ScoreStore.h"
#include "ServerLog.h"
#include "ServerSettings.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <thread>

using namespace zelvo::server;

int main(int argc, char** argv) {
    ServerSettings settings;
    std::string error;
    switch (parseSettings(argc, argv, [](const char* name) { return std::getenv(name); }, settings, error)) {
    case SettingsOutcome::Help:
        std::fputs(settingsHelp(argv[0]).c_str(), stdout);
        return 0;
    case SettingsOutcome::Error:
        std::fprintf(stderr, "zelvo-score-server: %s\n", error.c_str());
        return 2;
    case SettingsOutcome::Run:
        break;
    }

    // SIGTERM and SIGINT are taken by one waiting thread only; every other thread, the
    // request workers included, inherits this mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<ScoreStore> store = openScoreStore(settings.storage, settings.dataDir, settings.threads, error);
    if (!store) {
        logLine("storage: %s", error.c_str());
        return 1;
    }
    ScoreServer server(settings, *store);
    if (!server.bind())
        return 1;

    std::printf("zelvo-score-server: listening on %s (port %d), storage %s\n", server.baseUrl().c_str(),
                server.port(), store->description().c_str());
    std::fflush(stdout);

    std::atomic<bool> finished{false};
    std::thread signalWaiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (finished)
            return;
        logLine("stopping on %s", signal == SIGTERM ? "SIGTERM" : "SIGINT");
        server.stop();
    });

    server.run();
    // run() returns after a stop, or when listening failed: make sure the waiter ends too.
    finished = true;
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    store.reset();
    logLine("stopped; storage closed");
    return 0;
}
