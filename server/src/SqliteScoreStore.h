// Scores in one SQLite file, the default storage: no set-up, WAL journal, every upload one
// transaction. Writers take turns inside the process; readers run beside them.
#pragma once

#include "ConnectionPool.h"
#include "ScoreStore.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zelvo {
namespace server {

class SqliteScoreStore : public ScoreStore {
public:
    static std::unique_ptr<ScoreStore> open(const std::string& path, int connections, std::string& error);
    ~SqliteScoreStore() override;

    bool saveUpload(const PlayerScores& upload) override;
    bool loadPlayers(const std::vector<std::string>& fbids, std::vector<PlayerScores>& players) override;
    std::string description() const override;

private:
    struct Connection {
        sqlite3* db = nullptr;
        sqlite3_stmt* upsertPlayer = nullptr;
        sqlite3_stmt* upsertScore = nullptr;
        sqlite3_stmt* selectPlayer = nullptr;
        sqlite3_stmt* selectScores = nullptr;
        sqlite3_stmt* begin = nullptr;
        sqlite3_stmt* beginRead = nullptr;
        sqlite3_stmt* commit = nullptr;
        sqlite3_stmt* rollback = nullptr;
    };

    explicit SqliteScoreStore(std::string path) : path_(std::move(path)) {}
    bool openConnection(Connection& connection, bool createSchema, std::string& error);
    static void closeConnection(Connection& connection);
    bool saveOn(Connection& connection, const PlayerScores& upload);

    std::string path_;
    std::vector<std::unique_ptr<Connection>> connections_;
    ConnectionPool<Connection> pool_;
    std::mutex writeMutex_;
};

} // namespace server
} // namespace zelvo
