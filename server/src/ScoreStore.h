// Where the scores live: one interface, two backends (SQLite by default, PostgreSQL for a
// deployment that outgrows one machine). Safe to call from many request threads at once.
#pragma once

#include "ScoreProtocol.h"

#include <memory>
#include <string>
#include <vector>

namespace zelvo {
namespace server {

class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // Raises the player's "max" and every level's best score to the uploaded values where
    // those are higher; never lowers anything. All of it is stored, or none of it.
    virtual bool saveUpload(const PlayerScores& upload) = 0;

    // The stored state of every known id among fbids, in the order of fbids; ids never
    // uploaded are left out. False only on a storage failure.
    virtual bool loadPlayers(const std::vector<std::string>& fbids, std::vector<PlayerScores>& players) = 0;

    // Which storage this is, for the start-up line (no secrets).
    virtual std::string description() const = 0;
};

// Opens the backend the storage setting names: "postgres://..." or "postgresql://..."
// for PostgreSQL, "sqlite:PATH" or a plain
// path for SQLite, empty for SQLite in dataDir/scores.db. connections: how many requests may
// use the storage at once. Null with error set when it cannot be opened.
std::unique_ptr<ScoreStore> openScoreStore(const std::string& storage, const std::string& dataDir, int connections,
                                           std::string& error);

} // namespace server
} // namespace zelvo
