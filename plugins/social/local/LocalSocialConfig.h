// Who the local social network logs in as and where its shared folder is. Each comes from,
// in this order: the command line (--social-user NAME, --social-store DIR, taken by
// takeArguments), the environment (ZELVO_SOCIAL_USER, ZELVO_SOCIAL_STORE), the persistent
// settings ("social_user", "social_store"), and finally the defaults: the login name of the
// system user (or "player") and "zelvo-social" in the user's data folder.
#pragma once

#include <string>
#include <vector>

namespace social {

struct LocalSocialConfig {
    std::string userName;
    std::string storeFolder;

    static LocalSocialConfig resolve();
    // Takes --social-user NAME and --social-store DIR (also as --opt=VALUE) out of the
    // arguments for later resolve() calls; returns the arguments that are left.
    static std::vector<std::string> takeArguments(const std::vector<std::string>& arguments);
    static void takeArguments(int argc, char** argv);
    // Forgets what takeArguments found (tests).
    static void clearArguments();
    static std::string defaultStoreFolder();
};

} // namespace social
