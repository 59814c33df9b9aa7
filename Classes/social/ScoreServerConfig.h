// Where the score server is and the key of its payloads. Both default to the build's
// settings (ZelvoConfig.h); a deployment or a test overrides them at run time through the
// environment (ZELVO_SCORE_SERVER_URL, ZELVO_PAYLOAD_KEY) or the setters, which win over
// both. The base URL always ends with "/"; every endpoint is appended to it directly.
#pragma once

#include <string>

class ScoreServerConfig {
  public:
    static std::string baseUrl();
    // Empty restores the environment or the build's value.
    static void setBaseUrl(const std::string& url);
    static std::string payloadKey();
    static void setPayloadKey(const std::string& key);

    // The base URL followed by the endpoint ("update", "android.html" ...).
    static std::string endpoint(const std::string& path);
    // The badge picture wall posts link to: base URL + "badgeIcon?level=<level>".
    static std::string badgeIconUrl(int level);
};
