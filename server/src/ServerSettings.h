// Settings of the score server: address, storage, payload key and the limits on what a
// request may carry. Read from the command line, with a few taken from the environment.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zelvo {
namespace server {

struct ServerSettings {
    std::string host = "127.0.0.1";
    int port = 4000;             // 0: the system picks a free port, printed at start-up
    std::string storage;         // "postgres://..." / "postgresql://..." / "sqlite:PATH" / a path; empty: SQLite in dataDir
    std::string dataDir = ".";   // folder of the default SQLite file
    std::string payloadKey;      // RC4 key of the request and reply bodies
    int rate = 1;                // "rate" of the remote configuration
    size_t maxBodyBytes = 256 * 1024;
    int maxFriends = 500;        // ids in one friends' score request
    int maxLevel = 1000;         // highest level number accepted in an upload
    int maxScore = 100000000;    // highest score accepted for one level
    int threads = 32;            // request workers; also the number of storage connections
};

// Environment lookup, replaceable in tests.
using EnvLookup = std::function<const char*(const char* name)>;

enum class SettingsOutcome { Run, Help, Error };

// Starts from the built-in defaults, then the environment (ZELVO_SCORE_STORAGE,
// ZELVO_PAYLOAD_KEY), then the command line. On Error, error names the bad option.
SettingsOutcome parseSettings(int argc, const char* const* argv, const EnvLookup& env, ServerSettings& settings,
                              std::string& error);

std::string settingsHelp(const char* programName);

// The storage setting as shown in logs: a PostgreSQL URL loses its password.
std::string describeStorageSetting(const std::string& storage);

} // namespace server
} // namespace zelvo
