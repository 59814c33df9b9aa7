// The calls the game makes into its host platform: analytics events, the rating page,
// interstitial advertisements and the feedback mail. Each platform links exactly one
// implementation (the desktop one in platform/desktop, the Android one in android/).
#pragma once

#include <map>
#include <string>

class PlatFormUtil {
  public:
    // One analytics event with its text parameters (sent in ascending key order).
    static void flurryLogEvent(const std::string& eventName,
                               const std::map<std::string, std::string>& params);
    static void rateApp();
    // Not shown to a player who has bought gems.
    static void showInterstitialAd();
    static void sendMail();
};
