// Load client of the score server: many concurrent players uploading and fetching friends'
// scores for a bounded time and request count, on loopback. Reports requests per second,
// latency percentiles and errors, then checks that every acknowledged best score is stored.
#include "ScoreProtocol.h"
#include "ZelvoConfig.h"
#include "utils/Rc4.h"

#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace zelvo;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    std::string host = "127.0.0.1";
    int port = 4000;
    int clients = 32;
    int seconds = 60;
    long maxRequests = 5000000;
    int playersPerClient = 20;
    int friendsPerFetch = 50;
    std::string run = "run";
};

// Belongs to a single client thread while the load runs. scores can be ahead of acked when an
// upload failed, so the checks compare with acked only: a value the server did not confirm may or
// may not be stored.
struct Player {
    std::string id;
    int maxLevel = 0;
    std::map<int, int> scores;   // what the next upload sends
    std::map<int, int> acked;    // highest value the server acknowledged per level
    int ackedMax = 0;
};

// Each thread writes only its own element, so no lock is needed; main merges them after the
// threads have ended.
struct ThreadResult {
    std::vector<double> uploadMs, fetchMs;
    long errors = 0;
    long staleReads = 0;
    std::string firstError;
};

// The environment variable wins over the built-in key. The server has to use the same key, since
// it both reads the uploads and encodes the replies.
std::string payloadKey() {
    const char* env = std::getenv("ZELVO_PAYLOAD_KEY");
    return env ? env : ZELVO_PAYLOAD_KEY;
}

// The encoded document is plain hex digits, so it can stand in a form body without URL escaping.
std::string encodeBody(const std::string& key, const Json::Value& document) {
    Json::StreamWriterBuilder styled;
    styled["indentation"] = "\t";
    return "data=" + rc4EncodeHex(key, Json::writeString(styled, document));
}

// Asks for the scores of all ids in one request; callers look up reply by player id. On failure,
// error says whether the connection, the status or the reply was at fault. res converts to false
// when there was no response at all, so it must be tested before its status.
bool fetchScores(httplib::Client& client, const std::string& key, const std::vector<std::string>& ids,
                 Json::Value& reply, std::string& error) {
    Json::Value document(Json::objectValue);
    document["friends"] = Json::Value(Json::arrayValue);
    for (const std::string& id : ids)
        document["friends"].append(id);
    auto res = client.Post("/zelvo/update?friend=1", encodeBody(key, document), "application/x-www-form-urlencoded");
    if (!res || res->status != 200) {
        error = res ? "friends fetch status " + std::to_string(res->status) : "friends fetch: " + to_string(res.error());
        return false;
    }
    std::string text = rc4DecodeHex(key, res->body);
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &reply, &errors) || !reply.isObject()) {
        error = "friends reply does not parse";
        return false;
    }
    return true;
}

// Takes the value at index p% of the count in sorted order: for 10 values, p 50 gives index 5, the
// sixth smallest. p 100 would give index 10 and is held to 9. nth_element orders only as much as
// needed and shuffles the caller's vector, which does not change the result of later calls.
double percentile(std::vector<double>& values, double p) {
    if (values.empty())
        return 0;
    size_t index = std::min(values.size() - 1, size_t(p / 100.0 * double(values.size())));
    std::nth_element(values.begin(), values.begin() + long(index), values.end());
    return values[index];
}

void report(const char* name, std::vector<double>& ms) {
    std::printf("  %-7s %9zu requests  p50 %7.2f ms  p90 %7.2f ms  p99 %7.2f ms  p99.9 %7.2f ms  max %7.2f ms\n",
                name, ms.size(), percentile(ms, 50), percentile(ms, 90), percentile(ms, 99), percentile(ms, 99.9),
                ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
}

bool parseArgs(int argc, char** argv, Options& o) {
    // Options come in name and value pairs. Text that is not a number becomes 0 through atoi,
    // which the limits below raise to 1 and the port check rejects.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i], value = argv[i + 1];
        if (name == "--host")
            o.host = value;
        else if (name == "--port")
            o.port = std::atoi(value.c_str());
        else if (name == "--clients")
            o.clients = std::atoi(value.c_str());
        else if (name == "--seconds")
            o.seconds = std::atoi(value.c_str());
        else if (name == "--max-requests")
            o.maxRequests = std::atol(value.c_str());
        else if (name == "--players")
            o.playersPerClient = std::atoi(value.c_str());
        else if (name == "--run")
            o.run = value;
        else
            return false;
    }
    // argc includes the program name, so complete pairs make it odd. "--port 4000 --clients" gives
    // 4, and the option without a value is refused.
    if (argc % 2 == 0)
        return false;
    // Bounded whatever is asked: at most 256 clients for at most ten minutes.
    o.clients = std::max(1, std::min(o.clients, 256));
    o.seconds = std::max(1, std::min(o.seconds, 600));
    o.playersPerClient = std::max(1, std::min(o.playersPerClient, 1000));
    return o.port > 0 && o.maxRequests > 0;
}

} // namespace

// Sets up the players, lets one thread per client send requests until time or budget runs out,
// merges the results and then asks the server for every player once more. Exits with 2 for bad
// options, 1 if anything failed or was missing, and 0 otherwise.
int main(int argc, char** argv) {
    Options options;
    if (!parseArgs(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s --port N [--host 127.0.0.1] [--clients 32] [--seconds 60] [--max-requests N]\n"
                     "          [--players PER_CLIENT] [--run NAME]\n",
                     argv[0]);
        return 2;
    }
    if (options.host != "127.0.0.1" && options.host != "localhost") {
        std::fprintf(stderr, "load test: loopback only\n");
        return 2;
    }
    const std::string key = payloadKey();

    // Players are grouped by client so that each thread changes only its own group. allIds is
    // complete before the first thread starts and is only read afterwards, so it can be shared
    // without a lock.
    std::vector<std::vector<Player>> players(size_t(options.clients));
    std::vector<std::string> allIds;
    for (int c = 0; c < options.clients; ++c)
        for (int p = 0; p < options.playersPerClient; ++p) {
            Player player;
            // Client 3's player 7 in the default run is "load-run-3-7". Reusing a run name reuses
            // its ids; higher scores left from before do no harm, as the checks only look for
            // values that are too low.
            player.id = "load-" + options.run + "-" + std::to_string(c) + "-" + std::to_string(p);
            allIds.push_back(player.id);
            players[size_t(c)].push_back(player);
        }

    // Shared by all threads. fetch_sub returns the value before the subtraction, so a budget of 3
    // lets through 3, 2 and 1 and stops at 0. Threads that find it used up push it below zero,
    // which changes nothing.
    std::atomic<long> budget{options.maxRequests};
    // Sized before the threads start, as they keep references to the elements; growing the vector
    // later would move them.
    std::vector<ThreadResult> results(size_t(options.clients));
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::seconds(options.seconds);

    std::vector<std::thread> threads;
    for (int c = 0; c < options.clients; ++c)
        threads.emplace_back([&, c] {
            ThreadResult& result = results[size_t(c)];
            std::vector<Player>& own = players[size_t(c)];
            // A fixed seed per client gives each its own sequence of random numbers, the same in
            // every run.
            std::mt19937 random(unsigned(1000 + c));
            httplib::Client client(options.host, options.port);
            // Keeps the connection open between requests, so that the latencies are not mostly the
            // cost of connecting.
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_connection_timeout(5, 0);
            client.set_read_timeout(30, 0);
            // Counts every error but keeps only the first text of this thread.
            auto fail = [&](const std::string& why) {
                if (result.errors++ == 0)
                    result.firstError = why;
            };
            while (Clock::now() < deadline && budget.fetch_sub(1) > 0) {
                // 0 to 6 out of ten: about 70% uploads, the rest fetches.
                if (random() % 10 < 7) {
                    // A won level: either the next level, or a better score on an old one.
                    Player& player = own[random() % own.size()];
                    // A new player must take this branch, since the other one would compute a
                    // remainder by zero. Later about one win in three opens a new level, up to
                    // level 200.
                    if (player.maxLevel == 0 || (random() % 3 == 0 && player.maxLevel < 200)) {
                        ++player.maxLevel;
                        player.scores[player.maxLevel] = 1000 + int(random() % 5000);
                    } else {
                        int level = 1 + int(random() % unsigned(player.maxLevel));
                        // Scores only ever grow here, so a reply below an acknowledged value means
                        // that the value was lost or not yet visible.
                        player.scores[level] += 1 + int(random() % 500);
                    }
                    Json::Value document(Json::objectValue);
                    document["fbid"] = player.id;
                    Json::Value scores(Json::objectValue);
                    scores["max"] = player.maxLevel;
                    // Sends the player's whole state, not just the change, so the next successful
                    // upload also makes up for an earlier failed one. Levels are opened one by
                    // one, so each number up to maxLevel has a score.
                    for (int n = 1; n <= player.maxLevel; ++n)
                        scores[server::levelScoreKey(n)] = player.scores[n];
                    document["scores"] = scores;
                    Clock::time_point sent = Clock::now();
                    auto res = client.Post("/zelvo/update", encodeBody(key, document), "application/x-www-form-urlencoded");
                    // Recorded before the reply is judged, so failed requests count in the
                    // latencies and in the total. The time includes encoding the body.
                    result.uploadMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                    // A 200 alone is not an acknowledgement; the body must be exactly "1".
                    // Otherwise acked stays untouched and the values are not demanded later.
                    if (!res || res->status != 200 || res->body != "1") {
                        fail(res ? "upload status " + std::to_string(res->status) + " body " + res->body.substr(0, 20)
                                 : "upload: " + to_string(res.error()));
                        continue;
                    }
                    player.ackedMax = std::max(player.ackedMax, player.maxLevel);
                    for (const auto& s : player.scores)
                        player.acked[s.first] = std::max(player.acked[s.first], s.second);
                } else {
                    // Friends: a few of this client's own players (whose acknowledged state is
                    // known here) among random others.
                    std::vector<std::string> ids;
                    std::vector<Player*> checked;
                    for (int k = 0; k < 3; ++k) {
                        Player& p = own[random() % own.size()];
                        ids.push_back(p.id);
                        checked.push_back(&p);
                    }
                    while (int(ids.size()) < options.friendsPerFetch)
                        ids.push_back(allIds[random() % allIds.size()]);
                    // Everything in these copies was acknowledged before the fetch is sent, so the
                    // reply must be at least as new.
                    std::vector<Player> snapshot;
                    for (Player* p : checked)
                        snapshot.push_back(*p);
                    Json::Value reply;
                    std::string error;
                    Clock::time_point sent = Clock::now();
                    bool ok = fetchScores(client, key, ids, reply, error);
                    result.fetchMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                    if (!ok) {
                        fail(error);
                        continue;
                    }
                    for (const Player& p : snapshot) {
                        // Without an acknowledged upload the server owes nothing for this player.
                        if (p.ackedMax == 0)
                            continue;
                        const Json::Value& entry = reply[p.id];
                        if (!entry.isObject() || entry["max"].asInt() < p.ackedMax) {
                            ++result.staleReads;
                            continue;
                        }
                        // A level missing from the reply reads as null, which asInt turns into 0,
                        // so it counts as stale too.
                        for (const auto& s : p.acked)
                            if (entry[server::levelScoreKey(s.first)].asInt() < s.second)
                                ++result.staleReads;
                    }
                }
            }
        });
    // The deadline is checked only between requests, so a thread may still finish one after it;
    // elapsed therefore measures the real time.
    for (std::thread& t : threads)
        t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    ThreadResult all;
    for (ThreadResult& r : results) {
        all.uploadMs.insert(all.uploadMs.end(), r.uploadMs.begin(), r.uploadMs.end());
        all.fetchMs.insert(all.fetchMs.end(), r.fetchMs.begin(), r.fetchMs.end());
        all.errors += r.errors;
        all.staleReads += r.staleReads;
        // The text comes from the lowest-numbered client with an error, not necessarily from the
        // earliest error.
        if (all.firstError.empty())
            all.firstError = r.firstError;
    }
    size_t total = all.uploadMs.size() + all.fetchMs.size();

    // Final check: every acknowledged best score (and "max") is stored.
    httplib::Client checker(options.host, options.port);
    long missing = 0, checkedScores = 0, checkErrors = 0;
    // Holds pointers into players, which must not change from here on.
    std::map<std::string, const Player*> byId;
    for (auto& list : players)
        for (const Player& p : list)
            byId[p.id] = &p;
    // Asks in batches of at most 500 ids: 1200 players make batches of 500, 500 and 200.
    for (size_t from = 0; from < allIds.size(); from += 500) {
        std::vector<std::string> batch(allIds.begin() + long(from),
                                       allIds.begin() + long(std::min(allIds.size(), from + 500)));
        Json::Value reply;
        std::string error;
        if (!fetchScores(checker, key, batch, reply, error)) {
            ++checkErrors;
            std::fprintf(stderr, "final check: %s\n", error.c_str());
            continue;
        }
        for (const std::string& id : batch) {
            const Player& p = *byId[id];
            if (p.ackedMax == 0)
                continue;
            const Json::Value& entry = reply[id];
            // One check for "max" and one for each acknowledged level, so a player with three
            // levels counts four. If the entry is absent, all four count as missing.
            ++checkedScores;
            if (!entry.isObject() || entry["max"].asInt() < p.ackedMax)
                ++missing;
            for (const auto& s : p.acked) {
                ++checkedScores;
                if (!entry.isObject() || entry[server::levelScoreKey(s.first)].asInt() < s.second)
                    ++missing;
            }
        }
    }

    std::printf("load test: %d clients, %.1f s, %zu requests, %.0f requests/s\n", options.clients, elapsed, total,
                double(total) / elapsed);
    report("upload", all.uploadMs);
    report("fetch", all.fetchMs);
    std::printf("  errors %ld%s%s, stale reads %ld\n", all.errors, all.errors ? ", first: " : "",
                all.firstError.c_str(), all.staleReads);
    std::printf("  final check: %ld acknowledged values checked, %ld missing, %ld check errors\n", checkedScores,
                missing, checkErrors);
    return (all.errors || all.staleReads || missing || checkErrors) ? 1 : 0;
}
