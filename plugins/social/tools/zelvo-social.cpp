// zelvo-social: looks after the local social network's shared folder from the command line,
// so players on one machine can make accounts and become friends before they play.
//
//   zelvo-social [--social-store DIR] add NAME [FULL NAME]
//   zelvo-social [--social-store DIR] befriend NAME OTHER
//   zelvo-social [--social-store DIR] list
//   zelvo-social [--social-store DIR] requests NAME
//   zelvo-social [--social-store DIR] wall NAME
#include "social/local/LocalSocialConfig.h"
#include "social/local/LocalSocialStore.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace social;

namespace {

// Returns the exit code for wrong usage, so callers can write "return usage()". Asking for help
// prints the same text but exits with 0.
int usage() {
    std::fprintf(
        stderr,
        "usage: zelvo-social [--social-store DIR] add NAME [FULL NAME] | befriend NAME OTHER | list |\n"
        "                    requests NAME | wall NAME\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> all;
    for (int i = 1; i < argc; ++i)
        all.emplace_back(argv[i]);
    for (const std::string& a : all)
        if (a == "--help" || a == "-h")
            return usage(), 0;
    // The command is read from args[0], so what comes back must no longer have the store option in
    // front of it.
    std::vector<std::string> args = LocalSocialConfig::takeArguments(all);
    if (args.empty())
        return usage();
    LocalSocialStore store(LocalSocialConfig::resolve().storeFolder);
    const std::string& command = args[0];
    // The full name must be a single argument, so it needs quotes if it has a space. Naming an
    // existing account with a full name renames it. The final false means that an account made
    // here does not count as a player yet.
    if (command == "add" && (args.size() == 2 || args.size() == 3)) {
        if (!store.ensureAccount(args[1], args.size() == 3 ? args[2] : "", false))
            return 1;
        std::printf("account %s in %s\n", args[1].c_str(), store.folder().c_str());
        return 0;
    }
    if (command == "befriend" && args.size() == 3) {
        if (!store.befriend(args[1], args[2])) {
            std::fprintf(stderr, "zelvo-social: both accounts must exist and differ\n");
            return 1;
        }
        std::printf("%s and %s are friends\n", args[1].c_str(), args[2].c_str());
        return 0;
    }
    if (command == "list" && args.size() == 1) {
        // One line per account with tabs between the fields and commas between the friends. The
        // store is read again for each account, so a change made meanwhile can show up halfway
        // through the list.
        for (const LocalAccount& a : store.accounts()) {
            std::printf("%s\t%s\t%s\t", a.id.c_str(), a.name.c_str(), a.played ? "plays" : "-");
            const char* sep = "";
            for (const LocalAccount& f : store.friendsOf(a.id)) {
                std::printf("%s%s", sep, f.id.c_str());
                sep = ",";
            }
            std::printf("\n");
        }
        return 0;
    }
    // A name without requests, or without an account, prints nothing and still exits with 0.
    if (command == "requests" && args.size() == 2) {
        for (const LocalRequest& r : store.requestsTo(args[1])) {
            std::printf("%lld\tfrom %s\tkind %d\t%s", r.id, r.from.c_str(), r.kind, r.message.c_str());
            for (const auto& kv : r.data)
                std::printf("\t%s=%s", kv.first.c_str(), kv.second.c_str());
            std::printf("\n");
        }
        return 0;
    }
    if (command == "wall" && args.size() == 2) {
        for (const LocalWallPost& p : store.wallOf(args[1]))
            std::printf("%s | %s | %s | %s\n", p.heading.c_str(), p.caption.c_str(), p.message.c_str(),
                        p.picture.c_str());
        return 0;
    }
    // Reached by unknown commands and by known ones with the wrong number of arguments, such as
    // "befriend" with one name.
    return usage();
}
