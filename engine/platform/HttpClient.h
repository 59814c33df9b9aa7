// Asynchronous HTTP on libcurl. send() hands a request to one worker thread that runs every
// transfer in flight at once (curl's multi interface); the request's call-back then runs on
// the main thread, at the start of the next Director::step, with the response.
//
// Every transfer is bounded: a connection must open within the connect time and the whole
// exchange finish within the transfer time, so a dead or stalled server becomes a failed
// response and never holds up a frame. Only http and https URLs are fetched, redirects are
// not followed, loopback addresses never go through a proxy, and a reply body over the size
// limit fails the request.
//
// The request is kept alive from send() until its call-back has run. shutdown() (also run
// at exit) stops the worker and joins it; transfers still in flight are dropped without
// call-backs. A later send() starts the worker again.
#pragma once

#include "platform/HttpRequest.h"
#include "platform/HttpResponse.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class HttpClient {
  public:
    static HttpClient* getInstance();

    // Main thread. A request without a URL fails at the next step like any other.
    void send(HttpRequest* request);

    // Seconds; applied to requests sent afterwards.
    void setTimeoutForConnect(double seconds);
    double getTimeoutForConnect() const { return m_connectSeconds; }
    void setTimeoutForRead(double seconds);
    double getTimeoutForRead() const { return m_transferSeconds; }
    void setMaxResponseSize(size_t bytes) { m_maxResponseBytes = bytes; }
    size_t getMaxResponseSize() const { return m_maxResponseBytes; }

    // Requests sent whose transfer has not finished yet (finished ones wait for the next
    // step to run their call-backs).
    int getTransfersInFlight() const { return m_inFlight.load(); }

    // Main thread. Joins the worker; transfers in flight end without call-backs.
    void shutdown();

    static constexpr double DEFAULT_CONNECT_SECONDS = 10;
    static constexpr double DEFAULT_TRANSFER_SECONDS = 30;
    static constexpr size_t DEFAULT_MAX_RESPONSE_BYTES = 16u << 20;

    struct Job;

  private:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void startWorker();
    void run();

    double m_connectSeconds = DEFAULT_CONNECT_SECONDS;
    double m_transferSeconds = DEFAULT_TRANSFER_SECONDS;
    size_t m_maxResponseBytes = DEFAULT_MAX_RESPONSE_BYTES;

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Job>> m_incoming;  // sent, not yet picked up by the worker
    std::vector<std::unique_ptr<Job>> m_abandoned; // left by a stopped worker, released on the main thread
    bool m_stop = false;
    std::atomic<int> m_inFlight{0};
    void* m_multi = nullptr; // CURLM*, alive while the worker runs
    std::thread m_worker;
};

} // namespace eng
