/*
 * Settles the account name and store folder by taking the first non-empty value from a chain of
 * sources. Command-line values wait in two function-local statics, so takeArguments must run
 * before the resolve call that is to see them. resolve only reads its sources and can be called
 * again.
 */
#include "social/local/LocalSocialConfig.h"

#include "platform/UserDefault.h"
#include "social/local/LocalSocialStore.h"

#include <cstdlib>
#include <unistd.h>

namespace social {

namespace {

std::string& argumentUser() {
    static std::string value;
    return value;
}
std::string& argumentStore() {
    static std::string value;
    return value;
}

// An unset variable and an empty one look the same to the callers.
std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An empty value counts as absent at each step, so --social-user= with nothing after it falls
// through to the environment.
std::string firstOf(const std::string& argument, const char* env, const char* setting) {
    if (!argument.empty())
        return argument;
    std::string value = environment(env);
    if (!value.empty())
        return value;
    return eng::UserDefault::getInstance()->getStringForKey(setting, "");
}

} // namespace

std::string LocalSocialConfig::defaultStoreFolder() {
    std::string data = environment("XDG_DATA_HOME");
    if (data.empty()) {
        std::string home = environment("HOME");
        if (!home.empty())
            data = home + "/.local/share";
    }
    // With neither data folder nor home known, the user id in the name keeps the folders of
    // different system users apart.
    if (data.empty())
        data = "/tmp/zelvo-social-" + std::to_string(getuid());
    else
        data += "/zelvo-social";
    return data + "/";
}

LocalSocialConfig LocalSocialConfig::resolve() {
    LocalSocialConfig config;
    config.userName = firstOf(argumentUser(), "ZELVO_SOCIAL_USER", "social_user");
    if (config.userName.empty()) {
        std::string login = environment("USER");
        // A system login may not be usable as an account name; the fixed name steps in then.
        config.userName = LocalSocialStore::isValidAccountName(login) ? login : "player";
    }
    config.storeFolder = firstOf(argumentStore(), "ZELVO_SOCIAL_STORE", "social_store");
    if (config.storeFolder.empty())
        config.storeFolder = defaultStoreFolder();
    return config;
}

std::vector<std::string> LocalSocialConfig::takeArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        bool taken = false;
        // The options are paired with the addresses of the statics, so a match writes straight
        // into what resolve reads. When an option is repeated, the last one wins.
        for (auto option : {std::make_pair(std::string("--social-user"), &argumentUser()),
                            std::make_pair(std::string("--social-store"), &argumentStore())}) {
            // The separate form uses up two arguments by advancing i. As the very last argument, a
            // bare --social-user has no value and is left for the caller.
            if (a == option.first && i + 1 < arguments.size()) {
                *option.second = arguments[++i];
                taken = true;
            } else if (a.compare(0, option.first.size() + 1, option.first + "=") == 0) {
                *option.second = a.substr(option.first.size() + 1);
                // For --social-user=ann the name has 13 characters, so the text from position 14,
                // ann, is the value.
                taken = true;
            }
            if (taken)
                break;
        }
        if (!taken)
            rest.push_back(a);
    }
    return rest;
}

void LocalSocialConfig::takeArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    // Starts at 1 because argv[0] is the program's name. The arguments left over are dropped in
    // this form.
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    takeArguments(arguments);
}

void LocalSocialConfig::clearArguments() {
    argumentUser().clear();
    argumentStore().clear();
}

} // namespace social
