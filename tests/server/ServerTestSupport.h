// What the score-server tests share: both storage backends behind one switch (PostgreSQL
// only when ZELVO_TEST_PG names a server; each test then gets a schema of its own), a server
// running in this process on a free loopback port, and the protocol's bodies built the way
// the game builds them.
#pragma once

#include "ScoreProtocol.h"
#include "ScoreServer.h"
#include "ScoreStore.h"
#include "ServerLog.h"
#include "ServerSettings.h"
#include "ZelvoConfig.h"
#include "utils/Rc4.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>
#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace servertest {

using namespace zelvo::server;

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

inline const char* postgresUrl() { return std::getenv("ZELVO_TEST_PG"); }

// Runs one SQL text on the test PostgreSQL server; false (and a test failure) on error.
inline bool postgresExec(const std::string& url, const std::string& sql) {
    PGconn* conn = PQconnectdb(url.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
        PGresult* result = PQexec(conn, sql.c_str());
        ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        if (!ok)
            ADD_FAILURE() << "SQL failed: " << PQresultErrorMessage(result) << sql;
        PQclear(result);
    } else {
        ADD_FAILURE() << "cannot connect to the test PostgreSQL server: " << PQerrorMessage(conn);
    }
    PQfinish(conn);
    return ok;
}

// A place for one test's scores: a temporary folder with the SQLite file, or a fresh
// PostgreSQL schema. Removed again when the test ends.
class StorageSpace {
public:
    explicit StorageSpace(Backend backend) : backend_(backend) {
        static std::atomic<int> counter{0};
        int n = counter++;
        if (backend == Backend::Sqlite) {
            char pattern[] = "/tmp/zelvo-server-test.XXXXXX";
            dir_ = mkdtemp(pattern);
            setting_ = "sqlite:" + dir_ + "/scores.db";
        } else {
            schema_ = "zelvo_t" + std::to_string(getpid()) + "_" + std::to_string(n);
            std::string url = postgresUrl();
            postgresExec(url, "DROP SCHEMA IF EXISTS " + schema_ + " CASCADE; CREATE SCHEMA " + schema_);
            setting_ = url + (url.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
        }
    }
    ~StorageSpace() {
        if (backend_ == Backend::Sqlite)
            std::system(("rm -rf '" + dir_ + "'").c_str());
        else
            postgresExec(postgresUrl(), "DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
    }
    const std::string& setting() const { return setting_; }
    const std::string& dir() const { return dir_; }
    const std::string& schema() const { return schema_; }
    std::string sqlitePath() const { return dir_ + "/scores.db"; }

private:
    Backend backend_;
    std::string dir_, schema_, setting_;
};

// Skips a PostgreSQL case, with the reason, when no test server was started.
#define SKIP_WITHOUT_BACKEND(backend)                                                                  \
    do {                                                                                               \
        if ((backend) == ::servertest::Backend::Postgres && !::servertest::postgresUrl())              \
            GTEST_SKIP() << "ZELVO_TEST_PG is not set (scripts/services.sh starts a PostgreSQL server)"; \
    } while (0)

// Collects the server's log lines while in scope.
class ServerLogCapture {
public:
    ServerLogCapture() {
        setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~ServerLogCapture() { setLogSink(LogSink()); }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    int count(const std::string& text) {
        int n = 0;
        for (const std::string& line : lines())
            n += line.find(text) != std::string::npos;
        return n;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The score server in this process, on a port the system picked.
class RunningServer {
public:
    explicit RunningServer(const std::string& storage, ServerSettings settings = ServerSettings()) {
        settings.host = "127.0.0.1";
        settings.port = 0;
        if (settings.payloadKey.empty())
            settings.payloadKey = ZELVO_PAYLOAD_KEY;
        settings.threads = 4;
        std::string error;
        store_ = openScoreStore(storage, "", settings.threads, error);
        if (!store_) {
            ADD_FAILURE() << "storage did not open: " << error;
            return;
        }
        server_.reset(new ScoreServer(settings, *store_));
        if (!server_->bind()) {
            ADD_FAILURE() << "server did not bind";
            return;
        }
        thread_ = std::thread([this] { server_->run(); });
    }
    ~RunningServer() {
        if (server_)
            server_->stop();
        if (thread_.joinable())
            thread_.join();
    }
    bool ok() const { return server_ && thread_.joinable(); }
    int port() const { return server_ ? server_->port() : -1; }
    ScoreStore& store() { return *store_; }
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port());
        c.set_connection_timeout(5, 0);
        c.set_read_timeout(10, 0);
        return c;
    }

private:
    std::unique_ptr<ScoreStore> store_;
    std::unique_ptr<ScoreServer> server_;
    std::thread thread_;
};

// Bodies as the game sends them: the styled (indented) JSON text, hex RC4, after "data=".
inline std::string styled(const Json::Value& document) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "\t";
    return Json::writeString(builder, document);
}
inline std::string encodeBody(const std::string& json, const std::string& key = ZELVO_PAYLOAD_KEY) {
    return "data=" + zelvo::rc4EncodeHex(key, json);
}
inline Json::Value uploadDocument(const std::string& fbid, const std::vector<int>& scores) {
    Json::Value document(Json::objectValue);
    document["fbid"] = fbid;
    Json::Value levels(Json::objectValue);
    levels["max"] = int(scores.size());
    for (size_t i = 0; i < scores.size(); ++i)
        levels[levelScoreKey(int(i) + 1)] = scores[i];
    document["scores"] = levels;
    return document;
}
inline Json::Value friendsDocument(const std::vector<std::string>& ids) {
    Json::Value document(Json::objectValue);
    document["friends"] = Json::Value(Json::arrayValue);
    for (const std::string& id : ids)
        document["friends"].append(id);
    return document;
}

// POST update with the upload; the reply status (-1 without a reply) and body.
inline int upload(httplib::Client& client, const Json::Value& document, std::string* body = nullptr) {
    auto res = client.Post("/zelvo/update", encodeBody(styled(document)), "application/x-www-form-urlencoded");
    if (body && res)
        *body = res->body;
    return res ? res->status : -1;
}

// POST update?friend=1 and decode the reply; null on anything but a 200 with a JSON object.
inline Json::Value fetchFriends(httplib::Client& client, const std::vector<std::string>& ids) {
    auto res = client.Post("/zelvo/update?friend=1", encodeBody(styled(friendsDocument(ids))),
                           "application/x-www-form-urlencoded");
    if (!res || res->status != 200)
        return Json::Value();
    std::string text = zelvo::rc4DecodeHex(ZELVO_PAYLOAD_KEY, res->body);
    Json::Value reply;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &reply, nullptr) || !reply.isObject())
        return Json::Value();
    return reply;
}

} // namespace servertest
