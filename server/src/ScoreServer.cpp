#include "ScoreServer.h"

#include "BadgePainter.h"
#include "ServerLog.h"
#include "utils/Rc4.h"

#include <httplib.h>
#include <json/json.h>

#include <chrono>
#include <climits>
#include <sys/socket.h>
#include <thread>

namespace zelvo {
namespace server {

namespace {

const char kBasePath[] = "/zelvo/";
const size_t kBadgeCacheLimit = 1024;

// Why the current request was refused: set by the handler, written out by the logger that
// runs on the same worker thread once the reply is sent.
thread_local std::string t_refusal;

void refuse(httplib::Response& res, int status, const std::string& reason) {
    t_refusal = reason;
    res.status = status;
    res.set_content("0", "text/plain");
}

// The raw query of the request line, independent of anything parsed out of the body.
std::string rawQuery(const httplib::Request& req) {
    size_t mark = req.target.find('?');
    return mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
}

bool parseLevelNumber(const std::string& text, int maxLevel, int& level) {
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    long value = std::stol(text);
    if (value < 1 || value > maxLevel)
        return false;
    level = int(value);
    return true;
}

// The HTTP library listens with a backlog of 5: a burst of new connections then loses SYNs
// and waits a second for the retry. Listening again on the bound socket widens the queue.
class WideBacklogServer : public httplib::Server {
public:
    bool widenBacklog() { return ::listen(svr_sock_, SOMAXCONN) == 0; }
};

} // namespace

ScoreServer::ScoreServer(const ServerSettings& settings, ScoreStore& store)
    : settings_(settings), store_(store), http_(new WideBacklogServer()) {
    limits_.maxLevel = settings.maxLevel;
    limits_.maxScore = settings.maxScore;
    limits_.maxFriends = settings.maxFriends;
    int threads = settings.threads;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    http_->set_payload_max_length(settings.maxBodyBytes);
    // Headers and body go out in separate writes: without this, Nagle and delayed ACKs add
    // tens of milliseconds to every reply.
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive_max_count(100);
    // Every open connection holds a worker: an idle one is let go soon.
    http_->set_keep_alive_timeout(2);
    http_->set_read_timeout(10, 0);
    http_->set_write_timeout(10, 0);
    installRoutes();
}

ScoreServer::~ScoreServer() { stop(); }

std::string ScoreServer::baseUrl() const {
    return "http://" + settings_.host + ":" + std::to_string(port_) + kBasePath;
}

bool ScoreServer::bind() {
    if (settings_.port == 0)
        port_ = http_->bind_to_any_port(settings_.host);
    else
        port_ = http_->bind_to_port(settings_.host, settings_.port) ? settings_.port : -1;
    if (port_ <= 0) {
        logLine("cannot listen on %s port %d", settings_.host.c_str(), settings_.port);
        return false;
    }
    if (!static_cast<WideBacklogServer&>(*http_).widenBacklog())
        logLine("listening with the HTTP library's short connection queue");
    return true;
}

void ScoreServer::run() {
    inRun_ = true;
    if (!stopRequested_)
        http_->listen_after_bind();
    inRun_ = false;
}

void ScoreServer::stop() {
    // Either run() sees the request before it starts listening, or this sees run() under way
    // and waits for the listener to come up before closing it.
    stopRequested_ = true;
    while (inRun_) {
        if (http_->is_running()) {
            http_->stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string ScoreServer::badge(int level) {
    {
        std::lock_guard<std::mutex> lock(badgeMutex_);
        auto found = badgeCache_.find(level);
        if (found != badgeCache_.end())
            return found->second;
    }
    std::string png = paintBadgePng(level);
    std::lock_guard<std::mutex> lock(badgeMutex_);
    if (!png.empty() && badgeCache_.size() < kBadgeCacheLimit)
        badgeCache_[level] = png;
    return png;
}

void ScoreServer::installRoutes() {
    const std::string base = kBasePath;

    http_->Get(base + "android\\.html", [this](const httplib::Request&, httplib::Response& res) {
        Json::Value config(Json::objectValue);
        config["rate"] = settings_.rate;
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        res.set_content(Json::writeString(builder, config), "application/json");
    });

    // The body is read here rather than by the HTTP layer, which would refuse form-encoded
    // bodies far below our own limit (and parse them as form fields, which we never use).
    http_->Post(base + "update", [this](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& readContent) {
        std::string body;
        bool read = false;
        if (req.is_multipart_form_data()) {
            readContent([](const httplib::MultipartFormData&) { return true; },
                        [](const char*, size_t) { return true; });
            return refuse(res, 400, "multipart body");
        }
        read = readContent([&](const char* data, size_t length) {
            body.append(data, length);
            return true;
        });
        if (!read)
            return refuse(res, res.status >= 400 ? res.status : 400, "body too large or cut short");

        std::string query = rawQuery(req);
        bool friends = query == "friend=1";
        if (!friends && !query.empty())
            return refuse(res, 400, "unknown query \"" + query.substr(0, 40) + "\"");

        std::string json, error;
        if (!decodeRequestBody(body, settings_.payloadKey, json, error))
            return refuse(res, 400, error);

        if (friends) {
            std::vector<std::string> ids;
            if (!parseFriendsList(json, limits_, ids, error))
                return refuse(res, 400, error);
            std::vector<PlayerScores> players;
            if (!store_.loadPlayers(ids, players))
                return refuse(res, 503, "storage read failed");
            res.set_content(rc4EncodeHex(settings_.payloadKey, writeFriendsScores(players)), "text/plain");
            return;
        }

        PlayerScores upload;
        if (!parseScoreUpload(json, limits_, upload, error))
            return refuse(res, 400, error);
        if (!store_.saveUpload(upload))
            return refuse(res, 503, "storage write failed for " + upload.fbid);
        // 1: the upload is stored (the game's own convention: 1 success, 0 failure).
        res.set_content("1", "text/plain");
    });

    http_->Get(base + "badgeIcon", [this](const httplib::Request& req, httplib::Response& res) {
        int level = 0;
        if (req.get_param_value_count("level") != 1 ||
            !parseLevelNumber(req.get_param_value("level"), settings_.maxLevel, level))
            return refuse(res, 400, "badge level missing or outside 1.." + std::to_string(settings_.maxLevel));
        std::string png = badge(level);
        if (png.empty())
            return refuse(res, 500, "badge could not be drawn");
        res.set_header("Cache-Control", "public, max-age=86400");
        res.set_content(png, "image/png");
    });

    // Unknown paths and refusals by the HTTP layer itself (a body over the limit, a
    // malformed request line) reach the log through the same line as the handlers' refusals.
    http_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        if (res.status >= 400) {
            std::string reason = t_refusal.empty() ? std::string("refused by the HTTP layer") : t_refusal;
            logLine("refused %s %s from %s: %d %s", req.method.c_str(), req.path.substr(0, 200).c_str(),
                    req.remote_addr.c_str(), res.status, reason.c_str());
        }
        t_refusal.clear();
    });
    http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        refuse(res, 500, "internal error while handling the request");
    });
}

} // namespace server
} // namespace zelvo
