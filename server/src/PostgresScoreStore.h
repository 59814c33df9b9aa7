// Scores in a PostgreSQL database (libpq), for a deployment that outgrows one machine.
// Each upload is one statement, so it is stored whole or not at all.
#pragma once

#include "ConnectionPool.h"
#include "ScoreStore.h"

#include <memory>
#include <string>
#include <vector>

struct pg_conn;

namespace zelvo {
namespace server {

class PostgresScoreStore : public ScoreStore {
public:
    static std::unique_ptr<ScoreStore> open(const std::string& conninfo, int connections, std::string& error);
    ~PostgresScoreStore() override;

    bool saveUpload(const PlayerScores& upload) override;
    bool loadPlayers(const std::vector<std::string>& fbids, std::vector<PlayerScores>& players) override;
    std::string description() const override;

private:
    struct Connection {
        pg_conn* conn = nullptr;
    };

    PostgresScoreStore(std::string conninfo, std::string shown)
        : conninfo_(std::move(conninfo)), shown_(std::move(shown)) {}
    bool connect(Connection& connection, bool createSchema, std::string& error);
    // A connection that broke (server restart, network) is reconnected before use.
    bool ensureConnected(Connection& connection);

    std::string conninfo_;
    std::string shown_;
    std::vector<std::unique_ptr<Connection>> connections_;
    ConnectionPool<Connection> pool_;
};

} // namespace server
} // namespace zelvo
