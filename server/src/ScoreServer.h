// The HTTP side of the score server: the routes under /zelvo/, request checks, logging of
// every refused request, and an orderly stop.
#pragma once

#include "ScoreProtocol.h"
#include "ScoreStore.h"
#include "ServerSettings.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace zelvo {
namespace server {

class ScoreServer {
public:
    // store must outlive the server.
    ScoreServer(const ServerSettings& settings, ScoreStore& store);
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // Binds the listening socket; with port 0 the system picks one. False when it cannot.
    bool bind();
    int port() const { return port_; }
    std::string baseUrl() const;

    // Serves until stop(); returns once every request in flight has been answered.
    void run();
    // Stops listening; may be called from any thread, also before run() has started.
    void stop();

private:
    void installRoutes();
    std::string badge(int level);

    ServerSettings settings_;
    ProtocolLimits limits_;
    ScoreStore& store_;
    std::unique_ptr<httplib::Server> http_;
    int port_ = -1;
    std::atomic<bool> inRun_{false};
    std::atomic<bool> stopRequested_{false};

    std::mutex badgeMutex_;
    std::map<int, std::string> badgeCache_;
};

} // namespace server
} // namespace zelvo
