/*
 * Resolves the score server's address and payload key afresh on each call, so a changed override
 * applies from the next request on.
 */
#include "social/ScoreServerConfig.h"

#include "ZelvoConfig.h"

#include <cstdlib>

namespace {

// A function-local static is built on first use, so the override is usable even during static
// initialisation of other files.
std::string& urlOverride() {
    static std::string value;
    return value;
}
std::string& keyOverride() {
    static std::string value;
    return value;
}

// An environment variable that is set but empty counts as unset.
std::string pick(const std::string& set, const char* env, const char* built) {
    if (!set.empty())
        return set;
    const char* value = std::getenv(env);
    if (value && *value)
        return value;
    return built;
}

} // namespace

std::string ScoreServerConfig::baseUrl() {
    std::string url = pick(urlOverride(), "ZELVO_SCORE_SERVER_URL", ZELVO_SCORE_SERVER_URL);
    // The empty test must come first, as back() on an empty string is undefined.
    if (url.empty() || url.back() != '/')
        url += '/';
    return url;
}

void ScoreServerConfig::setBaseUrl(const std::string& url) {
    urlOverride() = url;
}

std::string ScoreServerConfig::payloadKey() {
    return pick(keyOverride(), "ZELVO_PAYLOAD_KEY", ZELVO_PAYLOAD_KEY);
}

void ScoreServerConfig::setPayloadKey(const std::string& key) {
    keyOverride() = key;
}

std::string ScoreServerConfig::endpoint(const std::string& path) {
    return baseUrl() + path;
}

std::string ScoreServerConfig::badgeIconUrl(int level) {
    return baseUrl() + "badgeIcon?level=" + std::to_string(level);
}
