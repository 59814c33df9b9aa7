/*
 * Keeps players and level scores in two tables, reached through a fixed set of libpq connections.
 * open connects them up front, creates the tables through the first and prepares both statements
 * on every one. saveUpload and loadPlayers build their parameters as text, lease a connection, let
 * ensureConnected renew it if it is known to be broken, and run a prepared statement. Saving can
 * only raise stored values, so repeated or late uploads do no harm. The pool holds plain pointers
 * into connections_, which owns the objects.
 */
#include "PostgresScoreStore.h"

#include "ServerLog.h"
#include "ServerSettings.h"

#include <libpq-fe.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>

namespace zelvo {
namespace server {

namespace {

// Can be run at every start, but a table that already exists is left as it is, so a changed column
// here does not reach old databases.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS zelvo_players ("
    " fbid TEXT PRIMARY KEY,"
    " max_level INTEGER NOT NULL CHECK (max_level >= 0));"
    "CREATE TABLE IF NOT EXISTS zelvo_scores ("
    " fbid TEXT NOT NULL,"
    " level INTEGER NOT NULL CHECK (level >= 1),"
    " score INTEGER NOT NULL CHECK (score >= 0),"
    " PRIMARY KEY (fbid, level))";

// The player row and every level row in one statement: atomic without an explicit
// transaction, and one round trip. Levels arrive sorted, so concurrent uploads for one
// player lock rows in the same order. Rows already as high are not rewritten (no dead tuples).
const char kSaveName[] = "zelvo_save_upload";
// With 500 stored for a level, an upload of 400 changes nothing and 700 replaces it. The player
// part runs even when the arrays are empty, so a player without level scores is still stored. A
// level must not occur twice in one upload, because ON CONFLICT DO UPDATE refuses to change the
// same row twice in one statement.
const char kSave[] =
    "WITH player AS ("
    " INSERT INTO zelvo_players (fbid, max_level) VALUES ($1, $2)"
    " ON CONFLICT (fbid) DO UPDATE SET max_level = GREATEST(zelvo_players.max_level, EXCLUDED.max_level)"
    " WHERE EXCLUDED.max_level > zelvo_players.max_level)"
    " INSERT INTO zelvo_scores (fbid, level, score)"
    " SELECT $1, u.level, u.score FROM unnest($3::integer[], $4::integer[]) AS u(level, score)"
    " ON CONFLICT (fbid, level) DO UPDATE SET score = GREATEST(zelvo_scores.score, EXCLUDED.score)"
    " WHERE EXCLUDED.score > zelvo_scores.score";

// The left join keeps players who have no level rows; the filters then make both arrays NULL. Both
// are ordered by level, so equal positions belong together. Rows above the player's max_level are
// left out.
const char kLoadName[] = "zelvo_load_players";
// One row per player, the levels and scores as two arrays: far fewer rows than one per level.
const char kLoad[] =
    "SELECT p.fbid, p.max_level,"
    " array_agg(s.level ORDER BY s.level) FILTER (WHERE s.level IS NOT NULL),"
    " array_agg(s.score ORDER BY s.level) FILTER (WHERE s.level IS NOT NULL)"
    " FROM zelvo_players p"
    " LEFT JOIN zelvo_scores s ON s.fbid = p.fbid AND s.level <= p.max_level"
    " WHERE p.fbid = ANY($1::text[]) GROUP BY p.fbid, p.max_level";

// Reads an integer array in the server's text form ("{1,2,3}").
std::vector<int> parseIntArray(const char* text) {
    // "{3,7}" gives 3 and 7, and "{}" gives an empty vector. Reading stops at the first thing that
    // is not a number and keeps what came before.
    std::vector<int> values;
    const char* p = text;
    if (*p == '{')
        ++p;
    while (*p && *p != '}') {
        char* end = nullptr;
        long value = std::strtol(p, &end, 10);
        if (end == p)
            break;
        values.push_back(int(value));
        p = end;
        if (*p == ',')
            ++p;
    }
    return values;
}

// Builds an array literal of integers ("{1,2,3}"), passed as a bound parameter.
std::string intArray(const std::vector<int>& values) {
    // No values give "{}", which PostgreSQL reads as an empty array.
    std::string text = "{";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            text += ',';
        text += std::to_string(values[i]);
    }
    return text + "}";
}

// Builds an array literal of texts, every element quoted with '"' and '\' escaped.
std::string textArray(const std::vector<std::string>& values) {
    // The id a"b becomes {"a\"b"}. Quoting also keeps commas, braces and the bare word NULL inside
    // an id from being read as array syntax.
    std::string text = "{";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            text += ',';
        text += '"';
        for (char c : values[i]) {
            if (c == '"' || c == '\\')
                text += '\\';
            text += c;
        }
        text += '"';
    }
    return text + "}";
}

// libpq can return a null result, for example when out of memory; that counts as failure. PQclear
// accepts null, so callers clear without a test.
bool resultOk(PGresult* result, ExecStatusType expected) {
    return result && PQresultStatus(result) == expected;
}

// libpq reports a closed server connection through SIGPIPE on some systems.
void ignoreSigpipeOnce() {
    // The signal setting belongs to the whole process, so once is enough however many stores are
    // opened.
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, nullptr);
    });
}

} // namespace

std::unique_ptr<ScoreStore> PostgresScoreStore::open(const std::string& conninfo, int connections,
                                                     std::string& error) {
    ignoreSigpipeOnce();
    std::unique_ptr<PostgresScoreStore> store(new PostgresScoreStore(conninfo, describeStorageSetting(conninfo)));
    // With no connection in the pool, lease() would wait forever.
    if (connections < 1)
        connections = 1;
    for (int i = 0; i < connections; ++i) {
        std::unique_ptr<Connection> connection(new Connection());
        // Only the first connection creates the tables. It is finished before the others start,
        // since preparing the statements needs the tables to exist.
        bool ok = store->connect(*connection, i == 0, error);
        // Handed over before ok is looked at, so when open fails the store's destructor closes
        // this connection too. Moving the unique_ptr does not move the Connection, so the pool's
        // pointer stays valid.
        store->pool_.add(connection.get());
        store->connections_.push_back(std::move(connection));
        if (!ok)
            return nullptr;
    }
    return store;
}

// No lease may still be out at this point, as a request thread would be left with a closed
// connection.
PostgresScoreStore::~PostgresScoreStore() {
    for (auto& connection : connections_)
        if (connection->conn)
            PQfinish(connection->conn);
}

// Serves both the first connection and a later reconnect, so an old handle is closed first.
// PQconnectdb returns a handle even when connecting failed; it stays in c.conn until the next
// attempt or the destructor finishes it.
bool PostgresScoreStore::connect(Connection& c, bool createSchema, std::string& error) {
    if (c.conn)
        PQfinish(c.conn);
    c.conn = PQconnectdb(conninfo_.c_str());
    auto fail = [&](const char* what) {
        error = std::string("PostgreSQL ") + what + " failed for " + shown_ + ": " +
                (c.conn ? PQerrorMessage(c.conn) : "out of memory");
        // libpq ends its messages with a newline, which would break up the log line.
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        return false;
    };
    if (!c.conn || PQstatus(c.conn) != CONNECTION_OK)
        return fail("connection");
    // Notices ("relation already exists, skipping") are not worth a log line.
    PQsetNoticeProcessor(c.conn, [](void*, const char*) {}, nullptr);
    // CREATE TABLE IF NOT EXISTS can still fail when two sessions run it at the same moment, so
    // the advisory lock makes them take turns.
    if (createSchema) {
        // Several servers may start at once against one database.
        PGresult* lock = PQexec(c.conn, "SELECT pg_advisory_lock(7301)");
        PQclear(lock);
        PGresult* schema = PQexec(c.conn, kSchema);
        bool ok = resultOk(schema, PGRES_COMMAND_OK);
        PQclear(schema);
        PGresult* unlock = PQexec(c.conn, "SELECT pg_advisory_unlock(7301)");
        PQclear(unlock);
        if (!ok)
            return fail("table creation");
    }
    struct {
        const char* name;
        const char* text;
    } statements[] = {{kSaveName, kSave}, {kLoadName, kLoad}};
    // Prepared statements live in one server session and are gone after a reconnect, so this runs
    // for every new connection. No parameter types are passed; the server infers them from the
    // columns and casts.
    for (auto& s : statements) {
        PGresult* prepared = PQprepare(c.conn, s.name, s.text, 0, nullptr);
        bool ok = resultOk(prepared, PGRES_COMMAND_OK);
        PQclear(prepared);
        if (!ok)
            return fail("statement preparation");
    }
    return true;
}

bool PostgresScoreStore::ensureConnected(Connection& c) {
    // PQstatus does not ask the server, it tells what libpq last saw. A link that died while idle
    // is noticed by the statement that fails on it, and a later lease then reconnects.
    if (c.conn && PQstatus(c.conn) == CONNECTION_OK)
        return true;
    std::string error;
    if (connect(c, false, error))
        return true;
    logLine("storage: %s", error.c_str());
    return false;
}

bool PostgresScoreStore::saveUpload(const PlayerScores& upload) {
    // Parallel arrays: position i in both belongs to the same level, which is how unnest pairs
    // them up again.
    std::vector<int> levels, scores;
    for (const auto& level : upload.scores) {
        levels.push_back(level.first);
        scores.push_back(level.second);
    }
    std::string maxText = std::to_string(upload.maxLevel);
    std::string levelText = intArray(levels);
    std::string scoreText = intArray(scores);
    const char* values[] = {upload.fbid.c_str(), maxText.c_str(), levelText.c_str(), scoreText.c_str()};

    // Leased only after the parameters are built, so the connection is not held during that work.
    // The lease ends with the function, on the failing paths too.
    auto connection = pool_.lease();
    if (!ensureConnected(*connection))
        return false;
    PGresult* result = PQexecPrepared(connection->conn, kSaveName, 4, values, nullptr, nullptr, 0);
    bool ok = resultOk(result, PGRES_COMMAND_OK);
    if (!ok)
        logLine("storage: PostgreSQL upload for %s not stored: %s", upload.fbid.c_str(),
                result ? PQresultErrorMessage(result) : PQerrorMessage(connection->conn));
    PQclear(result);
    return ok;
}

bool PostgresScoreStore::loadPlayers(const std::vector<std::string>& fbids, std::vector<PlayerScores>& players) {
    players.clear();
    // Success with no players, and no connection is taken.
    if (fbids.empty())
        return true;
    std::string idText = textArray(fbids);
    const char* values[] = {idText.c_str()};

    auto connection = pool_.lease();
    if (!ensureConnected(*connection))
        return false;
    PGresult* result = PQexecPrepared(connection->conn, kLoadName, 1, values, nullptr, nullptr, 0);
    if (!resultOk(result, PGRES_TUPLES_OK)) {
        logLine("storage: PostgreSQL read failed: %s",
                result ? PQresultErrorMessage(result) : PQerrorMessage(connection->conn));
        PQclear(result);
        return false;
    }
    // The query promises no row order, so rows are gathered by id and then put out in the order of
    // fbids.
    std::map<std::string, PlayerScores> byId;
    for (int row = 0, rows = PQntuples(result); row < rows; ++row) {
        PlayerScores player;
        player.fbid = PQgetvalue(result, row, 0);
        player.maxLevel = std::atoi(PQgetvalue(result, row, 1));
        // NULL arrays mean no level rows up to the player's maximum; scores then stays empty.
        if (!PQgetisnull(result, row, 2) && !PQgetisnull(result, row, 3)) {
            std::vector<int> levels = parseIntArray(PQgetvalue(result, row, 2));
            std::vector<int> scores = parseIntArray(PQgetvalue(result, row, 3));
            for (size_t i = 0; i < levels.size() && i < scores.size(); ++i)
                player.scores[levels[i]] = scores[i];
        }
        byId[player.fbid] = std::move(player);
    }
    PQclear(result);
    // Ids without a row are skipped, so players can be shorter than fbids. The ids must be
    // distinct, because the move empties the entry it finds.
    for (const std::string& fbid : fbids) {
        auto found = byId.find(fbid);
        if (found != byId.end())
            players.push_back(std::move(found->second));
    }
    return true;
}

std::string PostgresScoreStore::description() const { return "PostgreSQL " + shown_; }

} // namespace server
} // namespace zelvo
