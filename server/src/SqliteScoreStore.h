// Scores in one SQLite file, the default storage: no set-up, WAL journal. Uploads are written
// by one connection, several per transaction when they arrive together (each all-or-nothing
// in its own savepoint); readers run beside it on connections of their own.
#pragma once

#include "ConnectionPool.h"
#include "ScoreStore.h"

#include <condition_variable>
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
        sqlite3_stmt* insertPlayer = nullptr;
        sqlite3_stmt* raisePlayer = nullptr;
        sqlite3_stmt* insertScore = nullptr;
        sqlite3_stmt* raiseScore = nullptr;
        sqlite3_stmt* selectPlayer = nullptr;
        sqlite3_stmt* selectScores = nullptr;
        sqlite3_stmt* begin = nullptr;
        sqlite3_stmt* beginRead = nullptr;
        sqlite3_stmt* commit = nullptr;
        sqlite3_stmt* rollback = nullptr;
        sqlite3_stmt* savepoint = nullptr;
        sqlite3_stmt* release = nullptr;
        sqlite3_stmt* rollbackTo = nullptr;
    };
    struct PendingWrite {
        const PlayerScores* upload;
        bool done = false;
        bool ok = false;
    };
    static constexpr size_t kMaxBatch = 256;

    explicit SqliteScoreStore(std::string path) : path_(std::move(path)) {}
    bool openConnection(Connection& connection, bool createSchema, std::string& error);
    static void closeConnection(Connection& connection);
    // Statements of one upload inside the open transaction; false at the first failure.
    bool saveOn(Connection& connection, const PlayerScores& upload);
    void writeBatch(const std::vector<PendingWrite*>& batch);

    std::string path_;
    std::vector<std::unique_ptr<Connection>> connections_;
    ConnectionPool<Connection> pool_;   // readers
    Connection* writer_ = nullptr;      // used by the current batch writer only

    std::mutex queueMutex_;
    std::condition_variable written_;
    std::vector<PendingWrite*> queue_;
    bool writerActive_ = false;
};

} // namespace server
} // namespace zelvo
