// The engine's HTTP client against a loopback server of the test's own: methods and exact
// body bytes, statuses, completions only at a director step and on the main thread, several
// transfers at once, a dead, a slow and an over-long reply as failures, and a clean shutdown.
#include "SocialTestSupport.h"

#include "platform/HttpClient.h"

#include <atomic>

using namespace socialtest;

namespace {

// Holds what one transfer's call-back saw, copied out of the response so that a test can check it
// after the call-back has returned. makeRequest ties an Outcome to a request, the client carries
// the request, and a later director step fills the Outcome in.
struct Outcome {
    bool called = false;
    bool succeed = false;
    // Starts at -1 because a failed transfer reports 0: the two tell "no call-back yet" from
    // "failed without a status".
    long code = -1;
    std::string body;
    std::string error;
    std::string tag;
    // Used for comparing addresses; it holds no reference, so a test that looks at it must keep
    // the request alive itself.
    eng::HttpRequest* request = nullptr;
    std::thread::id thread;
};

// Builds a request whose call-back writes into out by reference, so out has to stay at the same
// address until the call-back has run or has been dropped. The caller does not own the result: the
// pool lets go of it at the next director step, and from then on the client's hold keeps it alive.
eng::HttpRequest* makeRequest(const std::string& url, eng::HttpRequest::Type type, const std::string& body,
                              Outcome& out, const std::string& tag = "t") {
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setUrl(url);
    request->setRequestType(type);
    // The length goes along with the pointer, so a body containing a zero byte is sent whole.
    request->setRequestData(body.data(), body.size());
    request->setTag(tag);
    request->setResponseCallback([&out](eng::HttpClient*, eng::HttpResponse* r) {
        out.called = true;
        out.succeed = r->isSucceed();
        out.code = r->getResponseCode();
        out.body = r->getResponseDataString();
        out.error = r->getErrorBuffer();
        out.tag = r->getHttpRequest()->getTag();
        out.request = r->getHttpRequest();
        out.thread = std::this_thread::get_id();
    });
    return request;
}

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override { eng::Director::getInstance()->reset(); }
    // The client and the director are shared by all tests, so both are put back here. The shutdown
    // comes first, so that no transfer can queue a completion after the director's reset, and the
    // limits return to their defaults for the tests that follow.
    void TearDown() override {
        eng::HttpClient* client = eng::HttpClient::getInstance();
        client->shutdown();
        client->setTimeoutForConnect(eng::HttpClient::DEFAULT_CONNECT_SECONDS);
        client->setTimeoutForRead(eng::HttpClient::DEFAULT_TRANSFER_SECONDS);
        client->setMaxResponseSize(eng::HttpClient::DEFAULT_MAX_RESPONSE_BYTES);
        eng::Director::getInstance()->reset();
    }
    eng::HttpClient* client() { return eng::HttpClient::getInstance(); }
    // A new server for each test. As a member it is destroyed after TearDown, when the client has
    // already let go of its connections.
    RecordingServer server;
};

} // namespace

TEST_F(HttpClientTest, MethodsBodiesAndStatusesArriveAsSent) {
    // The explicit length of 7 is needed: built from the pointer alone, the string would end at
    // the zero byte and hold just "a".
    const std::string binary("a\0b\xff=&\n", 7);
    struct Case {
        eng::HttpRequest::Type type;
        const char* method;
        std::string body;
        int status;
        bool succeed;
    } cases[] = {
        {eng::HttpRequest::Type::Get, "GET", "", 200, true},
        {eng::HttpRequest::Type::Post, "POST", "data=00ff", 200, true},
        {eng::HttpRequest::Type::Post, "POST", binary, 201, true},
        {eng::HttpRequest::Type::Post, "POST", "", 200, true},
        {eng::HttpRequest::Type::Put, "PUT", "x=1", 200, true},
        {eng::HttpRequest::Type::Delete, "DELETE", "", 204, true},
        {eng::HttpRequest::Type::Get, "GET", "", 404, false},
        {eng::HttpRequest::Type::Post, "POST", "data=1", 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
        // Forgets the previous case's request, so that exactly one is expected below.
        server.clear();
        // A 204 reply has no body by the HTTP standard, so nothing may be expected for it.
        const std::string replyBody = c.status == 204 ? "" : "reply " + std::to_string(c.status);
        server.reply(c.status, replyBody);
        Outcome out;
        client()->send(makeRequest(server.url("/zelvo/path?x=1"), c.type, c.body, out, c.method));
        // stepUntil gives the number of frames it took, or a negative number when it gave up
        // waiting.
        ASSERT_GE(stepUntil([&] { return out.called; }), 0);
        // A 404 or 500 counts as not succeeded, yet its status and body are still delivered, for
        // example code 404 with "reply 404".
        EXPECT_EQ(out.succeed, c.succeed);
        EXPECT_EQ(out.code, c.status);
        EXPECT_EQ(out.body, replyBody);
        EXPECT_EQ(out.tag, c.method);
        auto got = server.received();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].method, c.method);
        EXPECT_EQ(got[0].target, "/zelvo/path?x=1");
        EXPECT_EQ(got[0].body, c.body); // the raw bytes, no terminator
        // An Expect header would make the client wait for an interim answer before sending the
        // body.
        EXPECT_EQ(got[0].headers.count("Expect"), 0u);
    }
}

TEST_F(HttpClientTest, CompletionRunsOnlyInADirectorStepOnTheMainThread) {
    server.reply(200, "done");
    Outcome out;
    // Keeps the request alive past the steps below, so that its address can still be compared with
    // the one the call-back saw.
    eng::RefPtr<eng::HttpRequest> request(
        makeRequest(server.url("/a"), eng::HttpRequest::Type::Get, "", out));
    client()->send(request);
    // The server has answered; without a step the call-back must still not have run.
    ASSERT_TRUE(server.waitForCount(1, 5000));
    // Gives the reply time to travel back to the client. Without the pause the call-back could be
    // missing simply because the transfer had not finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(out.called);
    ASSERT_GE(stepUntil([&] { return out.called; }), 0);
    EXPECT_EQ(out.thread, std::this_thread::get_id());
    EXPECT_EQ(out.request, request.get());
    EXPECT_EQ(out.body, "done");
}

TEST_F(HttpClientTest, SeveralTransfersAreInFlightAtOnce) {
    // Each handler waits until all four requests have arrived: a client that sent them one
    // after the other would see "alone".
    const size_t n = 4;
    server.setHandler([&](const Received&) {
        return Reply{200, server.waitForCount(n, 5000) ? "together" : "alone", 0};
    });
    // Sized once before the requests are made: each call-back refers to an element, and growing
    // the vector later would move them.
    std::vector<Outcome> outs(n);
    for (size_t i = 0; i < n; ++i)
        client()->send(makeRequest(server.url("/p" + std::to_string(i)), eng::HttpRequest::Type::Get, "",
                                   outs[i], "r" + std::to_string(i)));
    ASSERT_GE(stepUntil([&] {
                  for (auto& o : outs)
                      if (!o.called)
                          return false;
                  return true;
              }),
              0);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(outs[i].body, "together");
        EXPECT_EQ(outs[i].tag, "r" + std::to_string(i));
    }
}

TEST_F(HttpClientTest, DeadSlowOverLongAndForbiddenTransfersFailWithoutHoldingFrames) {
    // The limits are small so that each case breaks one quickly: the slow reply comes after 3
    // seconds against 0.3 allowed, and the big one has 5000 bytes against 1000.
    client()->setTimeoutForConnect(1.0);
    client()->setTimeoutForRead(0.3);
    client()->setMaxResponseSize(1000);
    struct Case {
        const char* name;
        std::string url;
        Reply reply;
    } cases[] = {
        {"no server", "http://127.0.0.1:" + std::to_string(closedPort()) + "/x", {}},
        {"slow server", server.url("/slow"), {200, "late", 3000}},
        {"reply over the limit", server.url("/big"), {200, std::string(5000, 'x'), 0}},
        {"not http", "file:///etc/hostname", {}},
        {"no URL", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply(c.reply.status, c.reply.body, c.reply.delayMs);
        Outcome out;
        client()->send(makeRequest(c.url, eng::HttpRequest::Type::Get, "", out));
        const int frames = stepUntil([&] { return out.called; });
        ASSERT_GE(frames, 0);
        EXPECT_FALSE(out.succeed);
        // Holds for the over-long reply too, although its server answered 200: a failed transfer
        // reports neither the status nor the part of the body that came.
        EXPECT_EQ(out.code, 0);
        EXPECT_TRUE(out.body.empty());
        EXPECT_FALSE(out.error.empty());
    }
}

TEST_F(HttpClientTest, FramesKeepRunningWhileAServerStalls) {
    client()->setTimeoutForRead(0.5);
    server.reply(200, "late", 3000);
    Outcome out;
    client()->send(makeRequest(server.url("/slow"), eng::HttpRequest::Type::Get, "", out));
    // Half a second of real time passes in many short frames, not in one frame that waited.
    const int frames = stepUntil([&] { return out.called; });
    ASSERT_GT(frames, 10);
    EXPECT_FALSE(out.succeed);
}

TEST_F(HttpClientTest, ShutdownDropsTransfersInFlightAndTheClientStartsAgain) {
    server.reply(200, "late", 3000);
    // Counted before the request exists, so that equality at the end means the client released it.
    const int before = eng::liveRefCount();
    Outcome dropped;
    client()->send(makeRequest(server.url("/slow"), eng::HttpRequest::Type::Get, "", dropped));
    eng::Director::getInstance()->step(0); // drains the pool: only the client holds the request
    // Makes sure that the request has reached the server, so the shutdown interrupts a running
    // transfer and not one still waiting to start.
    ASSERT_TRUE(server.waitForCount(1, 5000));
    EXPECT_EQ(client()->getTransfersInFlight(), 1);
    client()->shutdown();
    EXPECT_EQ(client()->getTransfersInFlight(), 0);
    // Would run a completion that the shutdown had left in the director's queue.
    stepFrames(5);
    EXPECT_FALSE(dropped.called);
    EXPECT_EQ(eng::liveRefCount(), before); // the request was let go

    server.reply(200, "again");
    Outcome out;
    client()->send(makeRequest(server.url("/again"), eng::HttpRequest::Type::Get, "", out));
    ASSERT_GE(stepUntil([&] { return out.called; }), 0);
    EXPECT_EQ(out.body, "again");
}

TEST_F(HttpClientTest, AResetDirectorDropsUndeliveredCompletionsWithoutLeaks) {
    server.reply(200, "x");
    const int before = eng::liveRefCount();
    Outcome out;
    client()->send(makeRequest(server.url("/r"), eng::HttpRequest::Type::Get, "", out));
    eng::Director::getInstance()->step(0);
    // Finished: the completion waits in the director's queue.
    for (int waited = 0; client()->getTransfersInFlight() > 0 && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait above ends after 5000 rounds as well, so this tells a finished transfer from a
    // timeout. It sleeps instead of stepping, because a step would deliver the completion that has
    // to stay queued.
    ASSERT_EQ(client()->getTransfersInFlight(), 0);
    eng::Director::getInstance()->reset();
    stepFrames(3);
    EXPECT_FALSE(out.called);
    // Dropping the queued completion must also release the request it refers to.
    EXPECT_EQ(eng::liveRefCount(), before);
}
