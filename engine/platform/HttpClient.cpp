/*
 * Moves each request from the main thread to a curl worker and back. send() copies it into a Job
 * and queues that under m_mutex; run() takes the queue, drives every transfer through one multi
 * handle and posts finished jobs to the scheduler, where deliver() builds the response. The
 * request's reference count is left to the main thread, so a stopping worker parks unfinished jobs
 * in m_abandoned for shutdown() to release. The worker starts on the first send() and lasts until
 * shutdown() joins it.
 */
#include "platform/HttpClient.h"

#include "base/Log.h"
#include "director/Director.h"
#include "director/Scheduler.h"

#include <curl/curl.h>

#include <algorithm>
#include <string>

namespace eng {

// One transfer: a copy of what the worker needs, taken on the main thread, and the request
// itself, retained until the main thread delivers or drops the job.
struct HttpClient::Job {
    HttpRequest* request = nullptr;
    std::string url;
    HttpRequest::Type type = HttpRequest::Type::Get;
    std::vector<char> body;
    std::vector<std::string> headers;
    long connectMs = 0;
    long transferMs = 0;
    size_t maxBytes = 0;

    // Filled by the worker.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::vector<char> received;
    bool tooLarge = false;
    // curl writes here through a raw pointer set in prepare(), so a Job must keep its address
    // while its easy handle lives; holding jobs by unique_ptr lets the vectors move them freely.
    char error[CURL_ERROR_SIZE] = {};
    bool ok = false;
    long code = 0;
    std::string errorText;

    ~Job() {
        releaseRequest(); // a job dropped undelivered (director reset) still lets its request go
        if (headerList)
            curl_slist_free_all(headerList);
        if (easy)
            curl_easy_cleanup(easy);
    }
    // Main thread only (the worker never drops a job that still holds its request).
    void releaseRequest() {
        if (request)
            request->release();
        request = nullptr;
    }
};

namespace {

// Returning less than n makes curl end the transfer with a write error, and tooLarge tells
// finish() the real cause. A reply of exactly maxBytes passes: with a limit of 10 and 8 received,
// a chunk of 2 is kept and a chunk of 3 aborts.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<HttpClient::Job*>(user);
    size_t n = size * count;
    if (job->received.size() + n > job->maxBytes) {
        job->tooLarge = true;
        return 0; // aborts the transfer
    }
    job->received.insert(job->received.end(), data, data + n);
    return n;
}

// 2.5 gives 2500. The floor of 1 matters because curl reads 0 as "use the default" or "no limit":
// 0.0004 s would truncate to 0 and lose its bound.
long toMillis(double seconds) {
    return std::max(1L, static_cast<long>(seconds * 1000.0));
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Sets up the easy handle of a job; false (with the reason in errorText) when curl refuses.
bool prepare(HttpClient::Job& job) {
    job.easy = curl_easy_init();
    if (!job.easy) {
        job.errorText = "cannot create a transfer";
        return false;
    }
    CURL* e = job.easy;
    curl_easy_setopt(e, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &job);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job.error);
    // Keeps curl from using signals for timeouts, which do not mix with transfers run on a worker
    // thread.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, job.connectMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, job.transferMs);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &job);
    switch (job.type) {
    case HttpRequest::Type::Get:
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        break;
    case HttpRequest::Type::Post:
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // curl keeps this pointer without copying, so job.body must stay unchanged until the
        // transfer ends. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, job.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        break;
    case HttpRequest::Type::Put:
        // Setting POSTFIELDS selects a POST; the custom request replaces just the method name,
        // which gives a PUT with its body sent from memory.
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, job.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        break;
    case HttpRequest::Type::Delete:
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
    // No "Expect: 100-continue" round trip: bodies are small and some servers never answer it.
    job.headerList = curl_slist_append(job.headerList, "Expect:");
    for (const std::string& h : job.headers)
        job.headerList = curl_slist_append(job.headerList, h.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, job.headerList);
    return true;
}

// An answered request keeps its status and body even when it failed: a 404 gives ok false, code
// 404 and the server's page. A broken transfer gives code 0 and no partial body. A redirect such
// as 302 counts as a failure too.
void finish(HttpClient::Job& job, CURLcode result) {
    if (result == CURLE_OK) {
        curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &job.code);
        job.ok = job.code >= 200 && job.code < 300;
        if (!job.ok)
            job.errorText = "HTTP status " + std::to_string(job.code);
    } else {
        job.code = 0;
        job.received.clear();
        if (job.tooLarge)
            job.errorText = "reply larger than " + std::to_string(job.maxBytes) + " bytes";
        else
            job.errorText = job.error[0] ? job.error : curl_easy_strerror(result);
    }
}

// Runs on the main thread: the call-back, then the request is let go. The caller decides what a
// failure means and logs it, so one bad reply makes one line.
void deliver(HttpClient* client, HttpClient::Job& job) {
    // Taken before the job lets go, so the request outlives the call-back.
    RefPtr<HttpRequest> request(job.request);
    job.releaseRequest();
    RefPtr<HttpResponse> response(HttpResponse::create(request));
    response->setSucceed(job.ok);
    response->setResponseCode(job.code);
    response->setResponseData(std::move(job.received));
    response->setErrorBuffer(job.errorText);
    if (request->getResponseCallback())
        request->getResponseCallback()(client, response.get());
}

} // namespace

HttpClient* HttpClient::getInstance() {
    // The director comes first so it is still there while the client shuts down at exit.
    Director::getInstance();
    static HttpClient m_instance;
    return &m_instance;
}

HttpClient::HttpClient() {
    globalInit();
}

// Destroying a std::thread that is still joinable ends the program, so the worker has to be joined
// first.
HttpClient::~HttpClient() {
    shutdown();
}

void HttpClient::setTimeoutForConnect(double seconds) {
    m_connectSeconds = seconds > 0 ? seconds : DEFAULT_CONNECT_SECONDS;
}

// This bounds the whole transfer, connecting included: with 10 s to connect and 5 s here, a silent
// server fails after 5 s. Zero or less restores the default.
void HttpClient::setTimeoutForRead(double seconds) {
    m_transferSeconds = seconds > 0 ? seconds : DEFAULT_TRANSFER_SECONDS;
}

void HttpClient::send(HttpRequest* request) {
    ENG_ASSERT(request != nullptr, "HttpClient::send: request is null");
    if (!request)
        return;
    auto job = std::make_unique<Job>();
    request->retain();
    job->request = request;
    job->url = request->getUrl();
    job->type = request->getRequestType();
    job->body = request->getRequestData();
    job->headers = request->getHeaders();
    job->connectMs = toMillis(m_connectSeconds);
    job->transferMs = toMillis(m_transferSeconds);
    job->maxBytes = m_maxResponseBytes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_incoming.push_back(std::move(job));
    }
    ++m_inFlight;
    // Called without the lock, since startWorker() takes the same non-recursive mutex.
    startWorker();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cuts short the worker's poll, which could otherwise sleep up to a second before seeing the
    // new job.
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void HttpClient::startWorker() {
    if (m_worker.joinable())
        return;
    CURLM* multi = curl_multi_init();
    if (!multi) {
        log("HTTP: cannot start the transfer worker");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_multi = multi;
        // shutdown() leaves the flag set; a new worker would quit on its first pass unless it is
        // cleared before the thread starts.
        m_stop = false;
    }
    m_worker = std::thread([this] { run(); });
}

void HttpClient::run() {
    // Needs no lock: the handle is stored before the thread is created and cleared after it is
    // joined.
    CURLM* multi = static_cast<CURLM*>(m_multi);
    std::vector<std::unique_ptr<Job>> active;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    auto complete = [&](std::unique_ptr<Job> job) {
        // std::function needs a copyable closure, which a captured unique_ptr would prevent.
        std::shared_ptr<Job> shared(std::move(job));
        scheduler->performFunctionInMainThread(
            [this, shared = std::move(shared)] { deliver(this, *shared); });
        --m_inFlight;
    };
    for (;;) {
        std::vector<std::unique_ptr<Job>> incoming;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                break;
            // Swapping keeps the lock brief; the curl calls below run without it, so send() does
            // not wait for them.
            incoming.swap(m_incoming);
        }
        for (auto& job : incoming) {
            // A job that cannot start still goes through complete(), with ok false and code 0, so
            // its call-back hears of the failure.
            if (!prepare(*job) || curl_multi_add_handle(multi, job->easy) != CURLM_OK) {
                if (job->errorText.empty())
                    job->errorText = "cannot start the transfer";
                complete(std::move(job));
                continue;
            }
            active.push_back(std::move(job));
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            // Both values are copied now because the message is no longer valid once its handle is
            // removed from the multi handle.
            CURL* easy = msg->easy_handle;
            CURLcode result = msg->data.result;
            auto at =
                std::find_if(active.begin(), active.end(), [easy](const auto& j) { return j->easy == easy; });
            if (at == active.end())
                continue;
            std::unique_ptr<Job> job = std::move(*at);
            active.erase(at);
            // The order matters: the handle leaves the multi handle before it is freed, and
            // finish() still needs it for the status. Clearing the pointer then keeps ~Job from
            // freeing it twice.
            curl_multi_remove_handle(multi, easy);
            finish(*job, result);
            curl_easy_cleanup(job->easy);
            job->easy = nullptr;
            complete(std::move(job));
        }
        // Sleeps until there is socket activity, a curl timeout, a wakeup or 1000 ms. A wakeup
        // sent before this call still ends it at once, so a job queued since the swap is not left
        // waiting.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // The break above has already released the mutex, so it can be locked again here.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& job : active) {
        curl_multi_remove_handle(multi, job->easy);
        m_abandoned.push_back(std::move(job));
    }
}

void HttpClient::shutdown() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        if (m_multi)
            curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    }
    // Joined without the lock, because run() needs the mutex to see the flag and to hand over its
    // jobs.
    if (m_worker.joinable())
        m_worker.join();
    std::vector<std::unique_ptr<Job>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Comes after the join, when the worker no longer uses the multi handle and has detached
        // its transfers.
        if (m_multi)
            curl_multi_cleanup(static_cast<CURLM*>(m_multi));
        m_multi = nullptr;
        dropped.swap(m_abandoned);
        for (auto& job : m_incoming)
            dropped.push_back(std::move(job));
        m_incoming.clear();
    }
    // Finished jobs were already counted down in run() and are not in these lists.
    m_inFlight -= static_cast<int>(dropped.size());
    for (auto& job : dropped)
        job->releaseRequest();
}

} // namespace eng
