// The request manager end to end over the simulated HTTP stack against the loopback server.
#include "krt/KrtProtoService.h"
#include "network/RequestMgr/QVBRmInternal.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalMemory.h"
#include "sim/SimConnections.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RmTestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using rmtest::Env;
using rmtest::Received;

namespace {

QVBRmRequestInfo postInfo(const std::string& body, int32_t handedOver)
{
    QVBRmRequestInfo info {};
    info.method = QVB_RM_METHOD_POST;
    info.pPostData = reinterpret_cast<unsigned char*>(const_cast<char*>(body.data()));
    info.totalPostLength = static_cast<int32_t>(body.size());
    info.postDataReceivedLength = handedOver;
    info.priority = -1;
    return info;
}

class RmRequest : public ::testing::Test {
protected:
    Env env;
};

TEST_F(RmRequest, SmallBodyInOneCallbackLargeChunkedBodyStreamed)
{
    Received& small = env.fetch(Env::url("/text?size=5000"));
    EXPECT_EQ(small.status, 200);
    EXPECT_TRUE(small.body == qvbtest::serverPattern(5000)) << small.body.size();
    ASSERT_EQ(small.pieces.size(), 1u);
    EXPECT_TRUE(small.last);

    Received& large = env.fetch(Env::url("/chunked?size=900000&chunks=60&gap=2"));
    EXPECT_EQ(large.status, 200);
    EXPECT_TRUE(large.body == qvbtest::serverPattern(900000)) << large.body.size();
    EXPECT_GT(large.pieces.size(), 2u);
    EXPECT_TRUE(large.last);
    EXPECT_EQ(large.order.front(), "header");
}

TEST_F(RmRequest, GzipAndDeflateBodiesAreInflatedAcrossChunks)
{
    EXPECT_TRUE(env.fetch(Env::url("/gzip?size=20000")).body == qvbtest::serverPattern(20000));
    EXPECT_TRUE(env.fetch(Env::url("/zlib?size=3000")).body == qvbtest::serverPattern(3000));
    EXPECT_TRUE(env.fetch(Env::url("/chunked?gzip=1&size=300000&chunks=3")).body == qvbtest::serverPattern(300000));
}

TEST_F(RmRequest, PostBodiesKeepOneFraming)
{
    std::string big = qvbtest::serverPattern(60000);
    QVBRmRequestInfo info = postInfo(big, static_cast<int32_t>(big.size()));
    Env::clearServerLog();
    Received& r = env.fetch(Env::url("/echo"), &info);
    EXPECT_EQ(r.status, 200);
    ASSERT_EQ(Env::serverLogCount(), 1u);
    EXPECT_TRUE(Env::serverLogBody(0) == big) << Env::serverLogBody(0).size();
    std::string headers = Env::serverLogHeaders(0);
    EXPECT_NE(headers.find("Transfer-Encoding: chunked"), std::string::npos) << headers;
    EXPECT_EQ(headers.find("Content-Length"), std::string::npos) << headers;
    ASSERT_FALSE(r.progress.empty());
    EXPECT_EQ(r.progress.front().first, QVB_RM_POST_PIECE);
    EXPECT_EQ(r.progress.back(), std::make_pair(60000, 60000));

    std::string small = qvbtest::serverPattern(1000);
    QVBRmRequestInfo smallInfo = postInfo(small, 1000);
    Env::clearServerLog();
    Received& one = env.fetch(Env::url("/echo"), &smallInfo);
    // The whole body went out with the request itself.
    ASSERT_FALSE(one.progress.empty());
    for (auto& step : one.progress)
        EXPECT_EQ(step, std::make_pair(1000, 1000));
    ASSERT_EQ(Env::serverLogCount(), 1u);
    EXPECT_TRUE(Env::serverLogBody(0) == small) << Env::serverLogBody(0).size();
    headers = Env::serverLogHeaders(0);
    EXPECT_NE(headers.find("Content-Length: 1000"), std::string::npos) << headers;
    EXPECT_EQ(headers.find("Transfer-Encoding"), std::string::npos) << headers;
}

TEST_F(RmRequest, PostBodyHandedOverInPiecesArrivesWhole)
{
    std::string body = qvbtest::serverPattern(70000);
    QVBRmRequestInfo info = postInfo(body, 10000);
    size_t offset = 10000;
    env.onPostData = [&](QVBRmRequestInfo*, unsigned char** chunk, int32_t* length) {
        size_t n = std::min<size_t>(17000, body.size() - offset);
        *chunk = static_cast<unsigned char*>(QVBalMemAlloc(n));
        std::memcpy(*chunk, body.data() + offset, n);
        *length = static_cast<int32_t>(n);
        offset += n;
        return 1;
    };
    Env::clearServerLog();
    Received& r = env.fetch(Env::url("/echo"), &info);
    EXPECT_EQ(r.status, 200);
    ASSERT_EQ(Env::serverLogCount(), 1u);
    EXPECT_TRUE(Env::serverLogBody(0) == body) << Env::serverLogBody(0).size();
}

TEST_F(RmRequest, FiveTransactionsRunAndTheSixthWaits)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(env.request(Env::url("/slow?delay=600")));
    ASSERT_TRUE(env.runUntil([&] { return gQVBRm.runningCount == 5; }));
    EXPECT_EQ(QVBRmFindEntity(ids[5])->requestStatus, QVB_REQUEST_WAITING);
    ASSERT_TRUE(env.runUntil([&] { return QVBRmFindEntity(ids[5]) && QVBRmFindEntity(ids[5])->requestStatus >= QVB_REQUEST_SENT; }));
    ASSERT_TRUE(env.runUntil([&] { return env.idle(); }, 20000));
    for (int32_t id : ids)
        EXPECT_EQ(env.received(id).status, 200);
}

TEST_F(RmRequest, QueueHoldsAtMost191AndIdsNeverRepeat)
{
    env.setConnectDelay(100000);
    int32_t previous = 0;
    for (int i = 0; i < 191; ++i) {
        uint8_t result = 0xFF;
        int32_t id = env.request(Env::url("/text"), nullptr, nullptr, &result);
        ASSERT_GT(id, previous);
        ASSERT_EQ(result, 0);
        previous = id;
    }
    uint8_t result = 0;
    EXPECT_EQ(env.request(Env::url("/text"), nullptr, nullptr, &result), -1);
    EXPECT_EQ(result, QVB_RM_ERR_QUEUE_FULL);
    QVBRmRequestStopAll(env.client());
    EXPECT_EQ(gQVBRm.queuedCount, 0);
    int32_t next = env.request(Env::url("/text"), nullptr, nullptr, &result);
    EXPECT_EQ(next, previous + 1);
}

TEST_F(RmRequest, PrioritisedRequestsAreSentFirst)
{
    env.setConnectDelay(200);
    QVBRmRequestInfo info {};
    info.method = QVB_RM_METHOD_GET;
    info.priority = 5;
    int32_t a = env.request(Env::url("/text?n=a"), &info);
    int32_t b = env.request(Env::url("/text?n=b"), &info);
    info.priority = 7;
    int32_t c = env.request(Env::url("/text?n=c"), &info);
    info.priority = -1;
    int32_t d = env.request(Env::url("/text?n=d"), &info);
    std::vector<int32_t> order;
    for (QVBRmEntity* e = gQVBRm.head; e; e = e->next)
        order.push_back(e->reqId);
    EXPECT_EQ(order, (std::vector<int32_t> { c, a, b, d }));
    ASSERT_TRUE(env.runUntil([&] { return QVBRmFindEntity(d) && QVBRmFindEntity(d)->trId >= 0; }));
    EXPECT_LT(QVBRmFindEntity(c)->trId, QVBRmFindEntity(a)->trId);
    EXPECT_LT(QVBRmFindEntity(a)->trId, QVBRmFindEntity(b)->trId);
    EXPECT_LT(QVBRmFindEntity(b)->trId, QVBRmFindEntity(d)->trId);
    ASSERT_TRUE(env.runUntil([&] { return env.idle(); }));
}

TEST_F(RmRequest, StopInsideHeaderCallbackEndsWithoutFurtherCallbacks)
{
    int32_t stopped = 0;
    env.onHeader = [&](int32_t reqId) {
        stopped = reqId;
        QVBRmRequestStop(env.client(), reqId);
    };
    int32_t id = env.request(Env::url("/text?size=4000"));
    ASSERT_TRUE(env.runUntil([&] { return stopped == id && !QVBRmFindEntity(id); }));
    env.runFor(200);
    EXPECT_EQ(env.received(id).order, std::vector<std::string> { "header" });
}

TEST_F(RmRequest, StopAllAndUnregisterInsideACallbackWaitForItsReturn)
{
    int32_t other = env.request(Env::url("/slow?delay=300"));
    env.onHeader = [&](int32_t) { QVBRmRequestStopAll(env.client()); };
    int32_t id = env.request(Env::url("/text?size=10"));
    ASSERT_TRUE(env.runUntil([&] { return env.idle(); }));
    env.runFor(500);
    EXPECT_EQ(env.received(id).order, std::vector<std::string> { "header" });
    EXPECT_TRUE(env.received(other).order.empty());

    env.onHeader = [&](int32_t) { QVBRmUnregisterClient(env.client()); };
    uint8_t result = 0;
    id = env.request(Env::url("/text?size=10"), nullptr, nullptr, &result);
    ASSERT_TRUE(env.runUntil([&] { return env.idle(); }));
    EXPECT_EQ(env.received(id).order, std::vector<std::string> { "header" });
    EXPECT_EQ(QVBRmGetClient(env.client()), nullptr);
}

TEST_F(RmRequest, LostConnectionReportsItsCause)
{
    int32_t a = env.request(Env::url("/slow?delay=3000"));
    int32_t b = env.request(Env::url("/slow?delay=3000"));
    ASSERT_TRUE(env.runUntil([&] { return gQVBRm.runningCount == 2; }));
    env.dropConnection(KRT_PROTO_ERROR_WLAN_LINK_FAILURE);
    ASSERT_TRUE(env.runUntil([&] { return env.idle(); }));
    EXPECT_EQ(env.received(a).errorCode, QVB_RM_ERR_WLAN_LINK_FAILURE);
    EXPECT_EQ(env.received(b).errorCode, QVB_RM_ERR_WLAN_LINK_FAILURE);
    bool wlanEvent = false;
    for (auto& e : env.clientEvents())
        wlanEvent |= e.kind == QVB_RM_CLIENT_EVENT_WLAN_FAILURE && e.value == QVB_RM_ERR_WLAN_LINK_FAILURE;
    EXPECT_TRUE(wlanEvent);
}

TEST_F(RmRequest, RedirectChainsCountEveryHop)
{
    Received& ok = env.fetch(Env::url("/chain?n=16"));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "chain end");
    EXPECT_NE(ok.header.find("X-QVB-RedirectedUrl: " + Env::url("/chain?n=0&code=302")), std::string::npos)
        << ok.header;

    EXPECT_EQ(env.fetch(Env::url("/chain?n=17")).errorCode, QVB_RM_ERR_TOO_MANY_REDIRECTS);
    EXPECT_EQ(env.fetch(Env::url("/chain?n=17&code=308")).errorCode, QVB_RM_ERR_TOO_MANY_REDIRECTS);
}

TEST_F(RmRequest, RedirectsWhileTransactionsAreBusyStillCount)
{
    std::vector<int32_t> busy;
    for (int i = 0; i < 4; ++i)
        busy.push_back(env.request(Env::url("/slow?delay=50")));
    Received& r = env.fetch(Env::url("/chain?n=17"));
    EXPECT_EQ(r.errorCode, QVB_RM_ERR_TOO_MANY_REDIRECTS);
    ASSERT_TRUE(env.runUntil([&] { return env.idle(); }));
}

TEST_F(RmRequest, RelativeLocationsResolveAgainstThePath)
{
    Received& r = env.fetch(Env::url("/x/y/z"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "x-b");
    EXPECT_NE(r.header.find("X-QVB-RedirectedUrl: " + Env::url("/x/b")), std::string::npos) << r.header;
}

TEST_F(RmRequest, RedirectedPostBecomesGetAndDropsValidators)
{
    std::string body = qvbtest::serverPattern(500);
    QVBRmRequestInfo info = postInfo(body, 500);
    std::string header = "If-None-Match: \"old\"\r\nIf-Modified-Since: Mon, 01 Jan 2024 00:00:00 GMT\r\nX-Keep: 1";
    info.szHeader = const_cast<char*>(header.c_str());
    Env::clearServerLog();
    Received& r = env.fetch(Env::url("/redirect?code=302&to=/echo"), &info);
    EXPECT_EQ(r.status, 200);
    ASSERT_EQ(Env::serverLogCount(), 2u);
    EXPECT_EQ(Env::serverLogMethod(0), "POST");
    EXPECT_EQ(Env::serverLogMethod(1), "GET");
    EXPECT_EQ(Env::serverLogBody(1), "");
    std::string second = Env::serverLogHeaders(1);
    EXPECT_EQ(second.find("If-None-Match"), std::string::npos) << second;
    EXPECT_EQ(second.find("If-Modified-Since"), std::string::npos) << second;
    EXPECT_NE(second.find("X-Keep: 1"), std::string::npos) << second;
}

TEST_F(RmRequest, NonHttpLocationsAreHandedBackAndAboutBlankLoads)
{
    Received& tel = env.fetch(Env::url("/redirect?code=302&to=tel://12345"));
    EXPECT_EQ(tel.status, 302);
    EXPECT_NE(tel.header.find("Location: tel://12345"), std::string::npos) << tel.header;
    EXPECT_EQ(tel.header.find("X-QVB-RedirectedUrl"), std::string::npos);
    EXPECT_TRUE(tel.last);

    EXPECT_EQ(env.fetch(Env::url("/redirect?code=301&to=tel:+4912345")).status, 302);

    Received& blank = env.fetch(Env::url("/redirect?code=302&to=about:blank"));
    EXPECT_EQ(blank.status, 200);
    EXPECT_NE(blank.header.find("Refresh: 0; url=about:blank\r\n"), std::string::npos) << blank.header;

    EXPECT_EQ(env.fetch(Env::url("/redirect?code=302&to=ftp://h/x")).errorCode, QVB_RM_ERR_TOO_MANY_REDIRECTS);
}

TEST_F(RmRequest, StatusesOutsideTheTablesEndWithTheirOwnCode)
{
    EXPECT_EQ(env.fetch(Env::url("/status?code=418")).errorCode, 162);
    // 309 is no redirect of the tables; its low byte (53) would read as a manager code.
    EXPECT_EQ(env.fetch(Env::url("/status?code=309")).errorCode, QVB_RM_ERR_UNHANDLED_STATUS);
    Received& missing = env.fetch(Env::url("/nothing-here"));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "not found");
    Received& challenge = env.fetch(Env::url("/basic"));
    EXPECT_EQ(challenge.status, 401);
    EXPECT_EQ(challenge.body, "<html>login needed</html>");
}

TEST_F(RmRequest, NotModifiedWithoutStoredCopyIsAskedAgainUnconditionally)
{
    QVBRmRequestInfo info {};
    info.method = QVB_RM_METHOD_GET;
    info.priority = -1;
    std::string header = "If-None-Match: \"v1\"\r\n";
    info.szHeader = const_cast<char*>(header.c_str());
    Env::clearServerLog();
    Received& r = env.fetch(Env::url("/etag?size=300"), &info);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body == qvbtest::serverPattern(300)) << r.body.size();
    ASSERT_EQ(Env::serverLogCount(), 2u);
    EXPECT_EQ(Env::serverLogHeaders(1).find("If-None-Match"), std::string::npos);
}

TEST_F(RmRequest, ForgedMarkerLinesAreDroppedAndHeaderCaseIsIgnored)
{
    Received& r = env.fetch(Env::url(
        "/rawheaders?line=X-QVB-RedirectedUrl:%20http://evil/&line=x-qvb-multi:%20YES&line=content-type:%20text/html"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header.find("evil"), std::string::npos) << r.header;
    EXPECT_EQ(r.header.find("YES"), std::string::npos) << r.header;
    EXPECT_NE(r.header.find("content-type: text/html"), std::string::npos) << r.header;
    EXPECT_EQ(r.body, "body");
}

TEST_F(RmRequest, FileUrls)
{
    std::string big = qvbtest::serverPattern(300000);
    env.writeFile("/User/Br/page.html", big);
    env.writeFile("/User/Br/empty.html", "");
    Received& file = env.fetch("file:///User/Br/page.html");
    EXPECT_EQ(file.status, 200);
    EXPECT_NE(file.header.find("Content-Type: text/html"), std::string::npos);
    EXPECT_TRUE(file.body == big) << file.body.size();
    EXPECT_EQ(file.pieces.size(), 3u);

    Received& missing = env.fetch("file:///User/Br/missing.html");
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.last);
    EXPECT_EQ(missing.body, "");

    EXPECT_EQ(env.fetch("file:///User/Br/empty.html").errorCode, QVB_RM_ERR_FILE_READ);
    EXPECT_EQ(env.fetch("file://User/Br/page.html").errorCode, QVB_RM_ERR_BAD_URL);
    // Escaped dot segments and backslashes never lead out of a folder.
    EXPECT_EQ(env.fetch("file:///User/Br/%2e%2e/Br/page.html").errorCode, QVB_RM_ERR_BAD_URL);
    EXPECT_EQ(env.fetch("file:///User/Br/x/%2E./page.html").errorCode, QVB_RM_ERR_BAD_URL);
    EXPECT_EQ(env.fetch("file:///User/Br/x%5C..%5Cpage.html").errorCode, QVB_RM_ERR_BAD_URL);
}

TEST_F(RmRequest, MissingArgumentsAndBadHandles)
{
    QVBRmCallbackSet callbacks = Env::recordingCallbacks();
    QVBRmRequestInfo info {};
    info.szURL = const_cast<char*>("http://h/");
    uint8_t result = 0;
    EXPECT_EQ(QVBRmRequestUrl(env.client(), &info, nullptr, &callbacks, 0, &result), 0);
    EXPECT_EQ(gQVBRm.queuedCount, 0);
    info.szMainDocURL = info.szURL;
    EXPECT_EQ(QVBRmRequestUrl(4, &info, nullptr, &callbacks, 0, &result), -1);
    EXPECT_EQ(result, QVB_RM_ERR_BAD_CLIENT);
    EXPECT_EQ(QVBRmSetAppData(env.client(), 0, nullptr), QVB_RM_ERR_BAD_REQUEST_ID);
}

} // namespace

namespace {

TEST_F(RmRequest, HeaderBlockKeepsItsOrder)
{
    QVBRmRequestInfo info {};
    info.method = QVB_RM_METHOD_GET;
    info.priority = -1;
    std::string caller = "X-Caller: one\r\nX-Last: two";
    info.szHeader = const_cast<char*>(caller.c_str());
    Env::clearServerLog();
    env.fetch(Env::url("/echo"), &info);
    ASSERT_EQ(Env::serverLogCount(), 1u);
    std::string headers = Env::serverLogHeaders(0);
    const char* inOrder[] = { "Host: 127.0.0.1:", "Accept: text/html, application/xml", "Accept-Language: en",
        "X-Wap-Proxy-Cookie: none", "Accept-Charset: utf-8", "Accept-Encoding: gzip,deflate", "X-Caller: one",
        "X-Last: two\r\n" };
    size_t at = 0;
    for (const char* line : inOrder) {
        size_t found = headers.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after " << at << " in\n"
                                            << headers;
        at = found;
    }
}

TEST_F(RmRequest, UserInformationInTheUrlIsNeverSent)
{
    std::string url = Env::url("/echo");
    url.insert(url.find("://") + 3, "user:secret@");
    Env::clearServerLog();
    Received& got = env.fetch(url);
    ASSERT_TRUE(got.done());
    ASSERT_EQ(Env::serverLogCount(), 1u);
    std::string headers = Env::serverLogHeaders(0);
    EXPECT_NE(headers.find("Host: 127.0.0.1:"), std::string::npos) << headers;
    EXPECT_EQ(headers.find("secret"), std::string::npos) << headers;
    EXPECT_EQ(headers.find("Authorization"), std::string::npos) << headers;
}

TEST_F(RmRequest, RequestsGoOnWhenTheEngineQueueWasFull)
{
    // Fill the engine queue with events of an application that has no handler, so the
    // request manager's own posts are refused until the queue drains.
    int queued = 0;
    while (QVBalSendEvent(BAL_APPID_RESERVED_2, 1, nullptr, 0, 0, nullptr))
        ++queued;
    ASSERT_GT(queued, 100);
    // A file request is started through an event posted at once, into the full queue.
    env.writeFile("/User/Br/queued.html", "<p>queued</p>");
    Received& got = env.fetch("file:///User/Br/queued.html");
    EXPECT_TRUE(got.last);
    EXPECT_EQ(got.body, "<p>queued</p>");
}

TEST_F(RmRequest, RequestsGoOnBehindManyRefusedEvents)
{
    while (QVBalSendEvent(BAL_APPID_RESERVED_2, 1, nullptr, 0, 0, nullptr)) {
    }
    // More refused events than any fixed list holds wait before the request's own event.
    for (int i = 0; i < 2000; ++i)
        QVBRmPostEvent(BAL_EVENT_RM_SEND_NEXT_REQUEST, 1, 0);
    env.writeFile("/User/Br/queued.html", "<p>queued</p>");
    Received& got = env.fetch("file:///User/Br/queued.html");
    EXPECT_TRUE(got.last);
    EXPECT_EQ(got.body, "<p>queued</p>");
}

TEST_F(RmRequest, PausedAfterTheHeaderTheBodyWaitsForResume)
{
    int32_t paused = 0;
    env.onHeader = [&](int32_t reqId) {
        if (QVBRmPauseReq(env.client(), reqId, 17))
            paused = reqId;
    };
    int32_t id = env.request(Env::url("/chunked?size=300000&chunks=10&gap=10"));
    ASSERT_TRUE(env.runUntil([&] { return paused == id; }));
    env.onHeader = nullptr;
    env.runFor(300);
    EXPECT_TRUE(env.received(id).body.empty());
    EXPECT_EQ(QVBRmFindEntity(id)->requestStatus, QVB_REQUEST_PAUSED_HEADER);
    QVBRmResumeReq(env.client(), id, 16);
    ASSERT_TRUE(env.runUntil([&] { return env.received(id).done(); }));
    EXPECT_TRUE(env.received(id).body == qvbtest::serverPattern(300000)) << env.received(id).body.size();
}

struct RedirectDecision {
    int accept = 1;
    std::string location;
    int calls = 0;
};
RedirectDecision* g_decision = nullptr;

void onRedirect(int32_t hClient, int32_t reqId, void* appData, QVBRmRequestInfo* request, const char*, int32_t,
    QVBRmRedirectContinuation continuation)
{
    ++g_decision->calls;
    g_decision->location = request->szURL;
    continuation(hClient, reqId, appData, g_decision->accept);
}

TEST_F(RmRequest, RedirectCallbackDecides)
{
    RedirectDecision decision;
    g_decision = &decision;
    QVBRmCallbackSet callbacks = Env::recordingCallbacks();
    callbacks.redirectCallback = onRedirect;
    int32_t id = env.request(Env::url("/redirect?code=301&to=/text%3Fsize%3D7"), nullptr, &callbacks);
    ASSERT_TRUE(env.runUntil([&] { return env.received(id).done(); }));
    EXPECT_EQ(decision.calls, 1);
    EXPECT_EQ(decision.location, Env::url("/text?size=7"));
    EXPECT_EQ(env.received(id).status, 200);
    EXPECT_EQ(env.received(id).body, qvbtest::serverPattern(7));

    decision = RedirectDecision {};
    decision.accept = 0;
    id = env.request(Env::url("/redirect?code=302&to=/text&body=moved"), nullptr, &callbacks);
    ASSERT_TRUE(env.runUntil([&] { return env.received(id).done(); }));
    EXPECT_EQ(env.received(id).status, 302);
    EXPECT_NE(env.received(id).header.find("Location: /text"), std::string::npos);
    EXPECT_EQ(env.received(id).header.find("X-QVB-RedirectedUrl"), std::string::npos);
    EXPECT_EQ(env.received(id).body, "moved");
    g_decision = nullptr;
}

TEST_F(RmRequest, ConnectionThatCannotStartFailsTheRequest)
{
    env.connections()->failNextStart(KRT_PROTO_ERROR_FAILED);
    EXPECT_EQ(env.fetch(Env::url("/text")).errorCode, QVB_RM_ERR_NETWORK_SETUP);
    EXPECT_EQ(env.fetch(Env::url("/text")).status, 200);
}

struct CertAnswers {
    int accept = 1;
    int calls = 0;
    int32_t reason = 0;
};
CertAnswers* g_cert = nullptr;

void onCertConfirm(int32_t, int32_t reqId, void*, const char*, int32_t reason, QVBRmCertContinuation continuation)
{
    ++g_cert->calls;
    g_cert->reason = reason;
    continuation(reqId, g_cert->accept);
}

TEST_F(RmRequest, CertificateProblemsAreConfirmedByTheClient)
{
    qvbtest::LoopbackServer tls(qvbtest::LoopbackServer::Options { true });
    ASSERT_TRUE(tls.start()) << tls.error();
    CertAnswers answers;
    g_cert = &answers;
    QVBRmCallbackSet callbacks = Env::recordingCallbacks();
    callbacks.certConfirmCallback = onCertConfirm;
    int32_t id = env.request(tls.url("/text?size=9"), nullptr, &callbacks);
    ASSERT_TRUE(env.runUntil([&] { return env.received(id).done(); }));
    EXPECT_GE(answers.calls, 1);
    EXPECT_EQ(env.received(id).status, 200);
    EXPECT_EQ(env.received(id).body, qvbtest::serverPattern(9));

    // A server the stack has not met yet, so that it asks again.
    qvbtest::LoopbackServer other(qvbtest::LoopbackServer::Options { true });
    ASSERT_TRUE(other.start()) << other.error();
    answers = CertAnswers {};
    answers.accept = 0;
    id = env.request(other.url("/text?size=9"), nullptr, &callbacks);
    ASSERT_TRUE(env.runUntil([&] { return env.received(id).done(); }));
    EXPECT_EQ(answers.calls, 1);
    EXPECT_GT(env.received(id).errorCode, 0);
    EXPECT_TRUE(env.received(id).body.empty());
    g_cert = nullptr;
    other.stop();
    tls.stop();
}

} // namespace

namespace {

struct CertQueue {
    std::vector<std::pair<int32_t, int32_t>> offered; // request id, reason
};
CertQueue* g_queue = nullptr;

void onQueuedCert(int32_t, int32_t reqId, void*, const char*, int32_t reason, QVBRmCertContinuation)
{
    g_queue->offered.emplace_back(reqId, reason);
}

TEST_F(RmRequest, CertificateQuestionsAreAskedOneAtATimeFromFiveSlots)
{
    env.setConnectDelay(100000);
    CertQueue queue;
    g_queue = &queue;
    QVBRmCallbackSet callbacks = Env::recordingCallbacks();
    callbacks.certConfirmCallback = onQueuedCert;
    std::vector<int32_t> ids;
    for (int i = 0; i < 7; ++i)
        ids.push_back(env.request(Env::url("/text"), nullptr, &callbacks));
    for (int i = 0; i < 7; ++i)
        QVBRmSSLReq(ids[i], "certificate", 135);
    // The first is asked at once; four wait; the sixth and seventh find no free slot.
    ASSERT_EQ(queue.offered.size(), 1u);
    EXPECT_EQ(queue.offered[0], std::make_pair(ids[0], 135));
    QVBalRmSSLConfirm(ids[0], 1);
    ASSERT_EQ(queue.offered.size(), 2u);
    EXPECT_EQ(queue.offered[1], std::make_pair(ids[1], 134));
    // A waiting question whose request has ended is skipped.
    QVBRmRequestStop(env.client(), ids[2]);
    QVBalRmSSLConfirm(ids[1], 0);
    ASSERT_EQ(queue.offered.size(), 3u);
    EXPECT_EQ(queue.offered[2].first, ids[3]);
    // The request asked about ends before its answer: the answer still moves the queue on.
    QVBRmRequestStop(env.client(), ids[3]);
    QVBalRmSSLConfirm(ids[3], 1);
    ASSERT_EQ(queue.offered.size(), 4u);
    EXPECT_EQ(queue.offered[3].first, ids[4]);
    QVBalRmSSLConfirm(ids[4], 1);
    EXPECT_EQ(queue.offered.size(), 4u);
    QVBRmRequestStopAll(env.client());
    g_queue = nullptr;
}

} // namespace

namespace {

TEST_F(RmRequest, AnswersCutShortEndWithTheStackError)
{
    Received& fixed = env.fetch(Env::url("/truncated?size=1000&sent=300"));
    EXPECT_GT(fixed.errorCode, 0);
    EXPECT_FALSE(fixed.last);
    Received& chunked = env.fetch(Env::url("/chunked?size=400000&chunks=8&cut=1"));
    EXPECT_GT(chunked.errorCode, 0);
    EXPECT_FALSE(chunked.last);
    EXPECT_EQ(env.fetch("ftp://127.0.0.1/x").errorCode, QVB_RM_ERR_BAD_URL);
}

} // namespace
