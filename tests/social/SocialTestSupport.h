// What the social tests share: a loopback HTTP server of the test's own that records every
// request and answers as each test tells it, stepping the director until something has
// happened, temporary folders, and a recorder of the game's notifications.
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefault.h"
#include "scene/Node.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace socialtest {

inline std::string makeTempDir(const char* tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("zelvo-") + tag + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) + "/" : std::string();
}

// Steps the director (1/60 s per frame, a millisecond of real time between frames) until
// done() holds or the real-time limit passes; the number of frames stepped, or -1 on timeout.
inline int stepUntil(const std::function<bool()>& done, int limitMs = 10000) {
    auto start = std::chrono::steady_clock::now();
    int frames = 0;
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(limitMs))
            return -1;
        eng::Director::getInstance()->step(1.0f / 60);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
}

// Steps a fixed number of frames (for checks that something does NOT happen).
inline void stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        eng::Director::getInstance()->step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct Received {
    std::string method;
    std::string target; // path with query
    std::string body;
    httplib::Headers headers;
};

struct Reply {
    int status = 200;
    std::string body;
    int delayMs = 0;
};

// An HTTP server on 127.0.0.1 and a port the system picked. Every request is recorded; the
// reply comes from the handler (default: 200 with an empty body).
class RecordingServer {
  public:
    using Handler = std::function<Reply(const Received&)>;

    RecordingServer() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            Received r{req.method, req.target, req.body, req.headers};
            Handler handler;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.push_back(r);
                handler = m_handler;
            }
            m_cv.notify_all();
            Reply reply = handler ? handler(r) : Reply();
            if (reply.delayMs > 0) {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cv.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return m_stopping; });
            }
            res.status = reply.status;
            res.set_content(reply.body, "text/plain");
        };
        m_server.Get(".*", handle);
        m_server.Post(".*", handle);
        m_server.Put(".*", handle);
        m_server.Delete(".*", handle);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RecordingServer() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_cv.notify_all();
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    int port() const { return m_port; }
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    void setHandler(Handler handler) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handler = std::move(handler);
    }
    void reply(int status, const std::string& body, int delayMs = 0) {
        setHandler([=](const Received&) { return Reply{status, body, delayMs}; });
    }
    std::vector<Received> received() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.clear();
    }
    // Blocks a handler thread until count requests have arrived (or the time is up).
    bool waitForCount(size_t count, int limitMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(limitMs), [&] {
            return m_received.size() >= count || m_stopping;
        }) && m_received.size() >= count;
    }

  private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Received> m_received;
    Handler m_handler;
    bool m_stopping = false;
};

// A loopback port with nobody listening.
inline int closedPort() {
    httplib::Server probe;
    int port = probe.bind_to_any_port("127.0.0.1");
    return port; // the socket closes with probe
}

// Every notification the game posts, in order, with a copy of the object's text for strings.
class NotificationLog {
  public:
    static const std::vector<std::string>& names() {
        static const std::vector<std::string> all = {"fb_login_success",
                                                     "fb_logout",
                                                     "fb_getdetail_success",
                                                     "fb_get_avatar_success",
                                                     "fb_getfriend_photo",
                                                     "fb_getfriend_success",
                                                     "fb_incomingRequest",
                                                     "fb_invitefriend_success",
                                                     "net_fetchfriendsscore_success"};
        return all;
    }
    struct Entry {
        std::string name;
        eng::RefPtr<eng::Ref> object;
    };

    NotificationLog() : m_target(eng::Node::create()) {
        for (const std::string& name : names())
            eng::NotificationCenter::getInstance()->addObserver(m_target.get(), name,
                                                                [this, name](eng::Ref* o) {
                                                                    m_entries.push_back({name, o});
                                                                });
    }
    ~NotificationLog() { eng::NotificationCenter::getInstance()->removeAllObservers(m_target.get()); }
    const std::vector<Entry>& entries() const { return m_entries; }
    std::vector<std::string> posted() const {
        std::vector<std::string> out;
        for (const Entry& e : m_entries)
            out.push_back(e.name);
        return out;
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const Entry& e : m_entries)
            n += e.name == name;
        return n;
    }
    bool has(const std::string& name) const { return count(name) > 0; }
    void clear() { m_entries.clear(); }

  private:
    eng::RefPtr<eng::Node> m_target;
    std::vector<Entry> m_entries;
};

// A fresh writable folder (settings, database, saved pictures) for one test.
class WritableFolder {
  public:
    WritableFolder()
        : m_previous(eng::FileUtils::getInstance().getWritablePath()), m_dir(makeTempDir("social")) {
        eng::FileUtils::getInstance().setWritablePath(m_dir);
        eng::UserDefault::getInstance()->reload();
    }
    ~WritableFolder() {
        eng::FileUtils::getInstance().setWritablePath(m_previous);
        eng::UserDefault::getInstance()->reload();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::string& path() const { return m_dir; }

  private:
    std::string m_previous;
    std::string m_dir;
};

} // namespace socialtest
