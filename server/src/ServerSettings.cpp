#include "ServerSettings.h"

#include "ZelvoConfig.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zelvo {
namespace server {

namespace {

bool parseInt(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] >= '0' && text[i] <= '9') && !(i == 0 && text[i] == '-'))
            return false;
    }
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

bool readKeyFile(const std::string& path, std::string& key) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    key = all.str();
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
        key.pop_back();
    return true;
}

} // namespace

SettingsOutcome parseSettings(int argc, const char* const* argv, const EnvLookup& env, ServerSettings& settings,
                              std::string& error) {
    settings = ServerSettings();
    settings.port = ZELVO_SCORE_SERVER_PORT;
    settings.payloadKey = ZELVO_PAYLOAD_KEY;
    if (env) {
        if (const char* storage = env("ZELVO_SCORE_STORAGE"))
            settings.storage = storage;
        if (const char* key = env("ZELVO_PAYLOAD_KEY"))
            settings.payloadKey = key;
    }

    struct IntOption {
        const char* name;
        long long low, high;
        std::function<void(long long)> set;
    };
    const IntOption intOptions[] = {
        {"--port", 0, 65535, [&](long long v) { settings.port = int(v); }},
        {"--rate", INT_MIN, INT_MAX, [&](long long v) { settings.rate = int(v); }},
        {"--max-body", 64, 64LL * 1024 * 1024, [&](long long v) { settings.maxBodyBytes = size_t(v); }},
        {"--max-friends", 0, 100000, [&](long long v) { settings.maxFriends = int(v); }},
        {"--max-level", 1, 1000000, [&](long long v) { settings.maxLevel = int(v); }},
        {"--max-score", 0, INT_MAX, [&](long long v) { settings.maxScore = int(v); }},
        {"--threads", 1, 1024, [&](long long v) { settings.threads = int(v); }},
    };

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return SettingsOutcome::Help;
        std::string name = arg, value;
        bool inlineValue = false;
        size_t eq = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (inlineValue)
                return true;
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };

        bool known = false;
        for (const IntOption& option : intOptions) {
            if (name != option.name)
                continue;
            known = true;
            if (!takeValue())
                return SettingsOutcome::Error;
            long long number = 0;
            if (!parseInt(value, option.low, option.high, number)) {
                error = "option " + name + " wants a whole number from " + std::to_string(option.low) + " to " +
                        std::to_string(option.high) + ", not \"" + value + "\"";
                return SettingsOutcome::Error;
            }
            option.set(number);
        }
        if (known)
            continue;

        if (name == "--host" || name == "--storage" || name == "--data" || name == "--payload-key-file") {
            if (!takeValue())
                return SettingsOutcome::Error;
            if (value.empty()) {
                error = "option " + name + " needs a non-empty value";
                return SettingsOutcome::Error;
            }
            if (name == "--host")
                settings.host = value;
            else if (name == "--storage")
                settings.storage = value;
            else if (name == "--data")
                settings.dataDir = value;
            else if (!readKeyFile(value, settings.payloadKey)) {
                error = "cannot read the payload key file " + value;
                return SettingsOutcome::Error;
            }
            continue;
        }
        error = "unknown option " + arg + " (see --help)";
        return SettingsOutcome::Error;
    }
    if (settings.payloadKey.empty()) {
        error = "the payload key is empty";
        return SettingsOutcome::Error;
    }
    return SettingsOutcome::Run;
}

std::string settingsHelp(const char* programName) {
    std::ostringstream out;
    out << "Usage: " << programName << " [options]\n"
        << "The Zelvo Story score server: stores the players' best level scores and serves\n"
        << "the friends' scores, the remote configuration and the level badges under /zelvo/.\n\n"
        << "Options:\n"
        << "  --host ADDRESS          address to listen on (default 127.0.0.1)\n"
        << "  --port N                port to listen on (default " << ZELVO_SCORE_SERVER_PORT
        << "; 0 picks a free port)\n"
        << "  --storage SETTING       postgres://... or postgresql://... for PostgreSQL,\n"
        << "                          sqlite:PATH or a file path for SQLite\n"
        << "                          (default: SQLite file scores.db in the data folder;\n"
        << "                          environment: ZELVO_SCORE_STORAGE)\n"
        << "  --data DIR              data folder of the default SQLite file (default .)\n"
        << "  --payload-key-file FILE read the payload key from FILE (environment:\n"
        << "                          ZELVO_PAYLOAD_KEY; default: the key of this build)\n"
        << "  --rate N                \"rate\" of the remote configuration (default 1)\n"
        << "  --max-body BYTES        largest request body accepted (default 262144)\n"
        << "  --max-friends N         most friends in one request (default 500)\n"
        << "  --max-level N           highest level accepted in an upload (default 1000)\n"
        << "  --max-score N           highest score accepted for a level (default 100000000)\n"
        << "  --threads N             request workers and storage connections (default 32)\n"
        << "  --help                  show this text\n\n"
        << "SIGTERM or SIGINT stops the server: it stops listening, finishes the requests\n"
        << "in flight and closes the storage.\n";
    return out.str();
}

std::string describeStorageSetting(const std::string& storage) {
    std::string shown = storage;
    // scheme://user:password@host... : hide what lies between the user's ':' and the '@'.
    size_t scheme = shown.find("://");
    if (scheme != std::string::npos) {
        size_t authorityStart = scheme + 3;
        size_t authorityEnd = shown.find_first_of("/?", authorityStart);
        size_t at = shown.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd);
        if (at != std::string::npos && at >= authorityStart) {
            size_t colon = shown.find(':', authorityStart);
            if (colon != std::string::npos && colon < at)
                shown = shown.substr(0, colon) + ":***" + shown.substr(at);
        }
    }
    // A password may also come as a parameter ("password=..." in a URL or a key=value list).
    for (size_t pw = shown.find("password="); pw != std::string::npos; pw = shown.find("password=", pw + 1)) {
        size_t valueStart = pw + 9;
        size_t end = shown.find_first_of("& ", valueStart);
        shown = shown.substr(0, valueStart) + "***" + (end == std::string::npos ? "" : shown.substr(end));
    }
    return shown;
}

} // namespace server
} // namespace zelvo
