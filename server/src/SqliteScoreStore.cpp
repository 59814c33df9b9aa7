#include "SqliteScoreStore.h"

#include "ServerLog.h"

#include <sqlite3.h>

#include <algorithm>

namespace zelvo {
namespace server {

namespace {

// FULL: the WAL is synced at every commit, so an upload the server has acknowledged survives
// a power cut as well as a crash of the process (NORMAL only guarantees the latter). Uploads
// are small and rare per player; the extra sync per commit is the right price here.
const char* const kSetup[] = {
    "PRAGMA journal_mode=WAL",
    "PRAGMA synchronous=FULL",
};

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS zelvo_players ("
    " fbid TEXT PRIMARY KEY NOT NULL,"
    " max_level INTEGER NOT NULL CHECK (max_level >= 0));"
    "CREATE TABLE IF NOT EXISTS zelvo_scores ("
    " fbid TEXT NOT NULL,"
    " level INTEGER NOT NULL CHECK (level >= 1),"
    " score INTEGER NOT NULL CHECK (score >= 0),"
    " PRIMARY KEY (fbid, level)) WITHOUT ROWID;";

// Upsert as two statements inside the upload's transaction: create the row if missing,
// then raise it to the sent value with MAX where that is higher (rows already as high are
// not rewritten). This also runs on SQLite builds older than the UPSERT clause, such as the
// SQLCipher build the game links (a process that holds both uses one SQLite).
const char kInsertPlayer[] = "INSERT OR IGNORE INTO zelvo_players (fbid, max_level) VALUES (?1, ?2)";
const char kRaisePlayer[] =
    "UPDATE zelvo_players SET max_level = MAX(max_level, ?2) WHERE fbid = ?1 AND max_level < ?2";
const char kInsertScore[] = "INSERT OR IGNORE INTO zelvo_scores (fbid, level, score) VALUES (?1, ?2, ?3)";
const char kRaiseScore[] =
    "UPDATE zelvo_scores SET score = MAX(score, ?3) WHERE fbid = ?1 AND level = ?2 AND score < ?3";
const char kSelectPlayer[] = "SELECT max_level FROM zelvo_players WHERE fbid = ?1";
const char kSelectScores[] = "SELECT level, score FROM zelvo_scores WHERE fbid = ?1 AND level <= ?2 ORDER BY level";

// Runs a prepared statement that returns no rows, and resets it for the next use.
bool runStatement(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

} // namespace

std::unique_ptr<ScoreStore> SqliteScoreStore::open(const std::string& path, int connections, std::string& error) {
    std::unique_ptr<SqliteScoreStore> store(new SqliteScoreStore(path));
    if (connections < 1)
        connections = 1;
    // One writing connection, and `connections` for reading beside it.
    for (int i = 0; i <= connections; ++i) {
        std::unique_ptr<Connection> connection(new Connection());
        if (!store->openConnection(*connection, i == 0, error)) {
            closeConnection(*connection);
            return nullptr;
        }
        if (i == 0)
            store->writer_ = connection.get();
        else
            store->pool_.add(connection.get());
        store->connections_.push_back(std::move(connection));
    }
    return store;
}

SqliteScoreStore::~SqliteScoreStore() {
    for (auto& connection : connections_)
        closeConnection(*connection);
}

bool SqliteScoreStore::openConnection(Connection& c, bool createSchema, std::string& error) {
    int rc = sqlite3_open_v2(path_.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    auto fail = [&](const char* what) {
        error = std::string("SQLite ") + what + " failed for " + path_ + ": " +
                (c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc));
        return false;
    };
    if (rc != SQLITE_OK)
        return fail("open");
    // Another process (or a checkpoint) may hold the lock for a moment.
    sqlite3_busy_timeout(c.db, 10000);
    for (const char* pragma : kSetup)
        if (sqlite3_exec(c.db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(pragma);
    if (createSchema && sqlite3_exec(c.db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("table creation");
    struct {
        sqlite3_stmt** statement;
        const char* text;
    } statements[] = {
        {&c.insertPlayer, kInsertPlayer}, {&c.raisePlayer, kRaisePlayer},   {&c.insertScore, kInsertScore},
        {&c.raiseScore, kRaiseScore},     {&c.selectPlayer, kSelectPlayer},
        {&c.selectScores, kSelectScores}, {&c.begin, "BEGIN IMMEDIATE"},     {&c.beginRead, "BEGIN"},
        {&c.commit, "COMMIT"},            {&c.rollback, "ROLLBACK"},         {&c.savepoint, "SAVEPOINT upload"},
        {&c.release, "RELEASE upload"},   {&c.rollbackTo, "ROLLBACK TO upload"},
    };
    for (auto& s : statements)
        if (sqlite3_prepare_v2(c.db, s.text, -1, s.statement, nullptr) != SQLITE_OK)
            return fail("statement preparation");
    return true;
}

void SqliteScoreStore::closeConnection(Connection& c) {
    for (sqlite3_stmt* s : {c.insertPlayer, c.raisePlayer, c.insertScore, c.raiseScore, c.selectPlayer, c.selectScores, c.begin, c.beginRead,
                            c.commit, c.rollback, c.savepoint, c.release, c.rollbackTo})
        sqlite3_finalize(s);
    sqlite3_close(c.db);
    c = Connection();
}

bool SqliteScoreStore::saveUpload(const PlayerScores& upload) {
    // Group commit: uploads that arrive while a commit is being synced wait in the queue and
    // are written together by the next writer, in one transaction with one sync, each inside
    // a savepoint of its own so that one bad upload does not take the others with it.
    PendingWrite pending{&upload};
    std::unique_lock<std::mutex> lock(queueMutex_);
    queue_.push_back(&pending);
    while (!pending.done) {
        if (writerActive_) {
            written_.wait(lock);
            continue;
        }
        writerActive_ = true;
        std::vector<PendingWrite*> batch;
        size_t take = std::min(queue_.size(), kMaxBatch);
        batch.assign(queue_.begin(), queue_.begin() + long(take));
        queue_.erase(queue_.begin(), queue_.begin() + long(take));
        lock.unlock();
        writeBatch(batch);
        lock.lock();
        for (PendingWrite* write : batch)
            write->done = true;
        writerActive_ = false;
        written_.notify_all();
    }
    return pending.ok;
}

void SqliteScoreStore::writeBatch(const std::vector<PendingWrite*>& batch) {
    Connection& c = *writer_;
    for (PendingWrite* write : batch)
        write->ok = false;
    if (!runStatement(c.begin)) {
        logLine("storage: SQLite cannot start a write: %s", sqlite3_errmsg(c.db));
        return;
    }
    for (PendingWrite* write : batch) {
        if (!runStatement(c.savepoint))
            break;
        if (saveOn(c, *write->upload)) {
            write->ok = runStatement(c.release);
            continue;
        }
        logLine("storage: SQLite upload for %s not stored: %s", write->upload->fbid.c_str(), sqlite3_errmsg(c.db));
        if (sqlite3_get_autocommit(c.db))
            break; // the whole transaction was rolled back: nothing of the batch is stored
        runStatement(c.rollbackTo);
        runStatement(c.release);
    }
    if (sqlite3_get_autocommit(c.db) || !runStatement(c.commit)) {
        logLine("storage: SQLite commit failed: %s", sqlite3_errmsg(c.db));
        if (!sqlite3_get_autocommit(c.db))
            runStatement(c.rollback);
        for (PendingWrite* write : batch)
            write->ok = false;
    }
}

bool SqliteScoreStore::saveOn(Connection& c, const PlayerScores& upload) {
    const int idLength = int(upload.fbid.size());
    for (sqlite3_stmt* statement : {c.insertPlayer, c.raisePlayer}) {
        sqlite3_bind_text(statement, 1, upload.fbid.data(), idLength, SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 2, upload.maxLevel);
        if (!runStatement(statement))
            return false;
    }
    sqlite3_bind_text(c.insertScore, 1, upload.fbid.data(), idLength, SQLITE_TRANSIENT);
    sqlite3_bind_text(c.raiseScore, 1, upload.fbid.data(), idLength, SQLITE_TRANSIENT);
    for (const auto& level : upload.scores) {
        for (sqlite3_stmt* statement : {c.insertScore, c.raiseScore}) {
            sqlite3_bind_int(statement, 2, level.first);
            sqlite3_bind_int(statement, 3, level.second);
            if (!runStatement(statement))
                return false;
        }
    }
    return true;
}

bool SqliteScoreStore::loadPlayers(const std::vector<std::string>& fbids, std::vector<PlayerScores>& players) {
    auto connection = pool_.lease();
    Connection& c = *connection;
    players.clear();
    // One read transaction: every friend is seen as of the same moment.
    if (!runStatement(c.beginRead)) {
        logLine("storage: SQLite read failed: %s", sqlite3_errmsg(c.db));
        return false;
    }
    bool ok = true;
    for (const std::string& fbid : fbids) {
        sqlite3_bind_text(c.selectPlayer, 1, fbid.data(), int(fbid.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(c.selectPlayer);
        if (rc == SQLITE_DONE) {
            sqlite3_reset(c.selectPlayer);
            continue;
        }
        if (rc != SQLITE_ROW) {
            sqlite3_reset(c.selectPlayer);
            ok = false;
            break;
        }
        PlayerScores player;
        player.fbid = fbid;
        player.maxLevel = sqlite3_column_int(c.selectPlayer, 0);
        sqlite3_reset(c.selectPlayer);

        sqlite3_bind_text(c.selectScores, 1, fbid.data(), int(fbid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(c.selectScores, 2, player.maxLevel);
        while ((rc = sqlite3_step(c.selectScores)) == SQLITE_ROW)
            player.scores[sqlite3_column_int(c.selectScores, 0)] = sqlite3_column_int(c.selectScores, 1);
        sqlite3_reset(c.selectScores);
        if (rc != SQLITE_DONE) {
            ok = false;
            break;
        }
        players.push_back(std::move(player));
    }
    if (!ok)
        logLine("storage: SQLite read failed: %s", sqlite3_errmsg(c.db));
    runStatement(ok ? c.commit : c.rollback);
    if (!ok)
        players.clear();
    return ok;
}

std::string SqliteScoreStore::description() const { return "SQLite " + path_; }

} // namespace server
} // namespace zelvo
