// The request manager over WSP: the session opened by the first request, the requests that
// wait for it, method results through status handling, disconnects, and WSP multipart bodies;
// and text multipart bodies over HTTP, all against the loopback server.
#include "krt/KrtWspService.h"
#include "network/Multipart/QVBMp.h"
#include "network/RequestMgr/QVBRmInternal.h"
#include "network/RequestMgr/QVBRmWsp.h"
#include "platform/QVBalWsp.h"
#include "sim/SimConnections.h"
#include "sim/SimWspStack.h"
#include "tests/support/RmTestEnv.h"

#include <gtest/gtest.h>

#include <string>

using rmtest::Env;
using rmtest::Received;

namespace {

// Two accounts, as some tests run a request over HTTP beside the WSP session.
const int32_t kWspAccount = 7;
const int32_t kHttpAccount = 1;

class WspRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        // Registered before the client is switched to it. No gateway is set on the stack in these
        // tests.
        env.connections()->setAccount(kWspAccount, krtsim::SimConnections::wspProfile("127.0.0.1", 9201, 0));
        QVBRmSetNetworkInfo(env.client(), kWspAccount);
    }
    // Ends the session so that the next test starts without one; the first test here checks for
    // exactly that state.
    void TearDown() override { QVBRmWspDisconnectSession(); }

    Env env;
};

TEST_F(WspRequest, RequestsBeforeTheSessionIsOpenAreSentOnceItIs)
{
    int32_t ids[3];
    // Three different sizes, 100 to 102, so that a body delivered to the wrong request is noticed.
    for (int i = 0; i < 3; ++i)
        ids[i] = env.request(Env::url("/text?size=" + std::to_string(100 + i)));
    EXPECT_EQ(QVBalRmGetWspState(), QVB_RM_WSP_STATE_NONE) << "the data connection comes up first";
    ASSERT_TRUE(env.runUntil([&] { return QVBalRmGetWspState() != QVB_RM_WSP_STATE_NONE; }));
    int32_t session = QVBalRmGetWspSession();
    EXPECT_GT(session, 0);
    // The state may already have passed CONNECTING when the wait returns, so the waiting status is
    // checked only if it is still seen.
    if (QVBalRmGetWspState() == QVB_RM_WSP_STATE_CONNECTING) {
        for (int32_t id : ids)
            EXPECT_EQ(QVBRmFindEntity(id)->requestStatus, QVB_REQUEST_WAITING);
    }
    ASSERT_TRUE(env.runUntil([&] { return env.idle(); }));
    for (int i = 0; i < 3; ++i) {
        Received& r = env.received(ids[i]);
        EXPECT_EQ(r.status, 200) << i;
        EXPECT_EQ(r.body.size(), 100u + i) << i;
        EXPECT_TRUE(r.last);
    }
    // The number noted before the requests were sent is still the current one, so no second
    // session was opened for them.
    EXPECT_EQ(QVBalRmGetWspSession(), session) << "one session for all three";
    EXPECT_EQ(QVBalRmGetWspState(), QVB_RM_WSP_STATE_CONNECTED);
    // Each transaction counted when it started has to be taken off the count again when it ends.
    EXPECT_EQ(gQVBRm.runningCount, 0);
}

TEST_F(WspRequest, UrlFragmentIsNotSentAndRedirectIsFollowed)
{
    Env::clearServerLog();
    Received& r = env.fetch(Env::url("/text?size=7#part"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.size(), 7u);
    ASSERT_GE(Env::serverLogCount(), 1u);
    // The part after # belongs to the client and must be cut off before the request is sent.
    EXPECT_EQ(Env::serverLogTarget(0), "/text?size=7");

    // %3F and %3D keep the target's own ? and = inside the parameter; decoded it is /text?size=3,
    // hence a body of 3 bytes.
    Received& moved = env.fetch(Env::url("/redirect?to=/text%3Fsize%3D3"));
    EXPECT_EQ(moved.status, 200);
    EXPECT_EQ(moved.body.size(), 3u);
}

TEST_F(WspRequest, DisconnectEndsOnlyWspRequests)
{
    // An HTTP client's request runs beside the WSP session.
    int32_t httpClient = QVBRmRegisterClient("Other", nullptr);
    ASSERT_GE(httpClient, 0);
    QVBRmSetNetworkInfo(httpClient, kHttpAccount);
    std::string slow = Env::url("/slow?delay=400&size=50");
    QVBRmRequestInfo info {};
    info.method = QVB_RM_METHOD_GET;
    info.priority = -1;
    // The field is not const, hence the cast; slow stays alive to the end of the test.
    info.szURL = const_cast<char*>(slow.c_str());
    info.szMainDocURL = info.szURL;
    QVBRmCallbackSet callbacks = Env::recordingCallbacks();
    int32_t httpId = QVBRmRequestUrl(httpClient, &info, nullptr, &callbacks, 0, nullptr);
    ASSERT_GT(httpId, 0);

    int32_t first = env.request(Env::url("/slow?delay=400"));
    int32_t second = env.request(Env::url("/slow?delay=400"));
    // Waits until the three requests each have a transaction, so that the disconnect hits running
    // ones. The delay of the slow pages keeps them running until then.
    ASSERT_TRUE(env.runUntil([&] {
        QVBRmEntity* a = QVBRmFindEntity(first);
        QVBRmEntity* b = QVBRmFindEntity(second);
        QVBRmEntity* h = QVBRmFindEntity(httpId);
        return a && b && h && a->trId >= 0 && b->trId >= 0 && h->trId >= 0;
    }));
    EXPECT_EQ(gQVBRm.runningCount, 3);
    // Made after the count and not waited for, so the disconnect also meets a request that has
    // only just been made.
    int32_t third = env.request(Env::url("/text"));

    krtsim::SimWspStack::current()->injectDisconnect(QVBalRmGetWspSession(), KRT_WSP_REASON_DISCONNECT);
    // Waits for the first request only; the loop below then expects the other two to have ended
    // with it, with the same code and their entities gone.
    ASSERT_TRUE(env.runUntil([&] { return env.received(first).done(); }));
    int expected = QVBalRmConvertWspErrorToQVB(KRT_WSP_REASON_DISCONNECT);
    for (int32_t id : { first, second, third }) {
        EXPECT_EQ(env.received(id).errorCode, expected) << id;
        EXPECT_FALSE(QVBRmFindEntity(id));
    }
    EXPECT_EQ(gQVBRm.runningCount, 1) << "the HTTP transaction still runs";
    EXPECT_EQ(QVBalRmGetWspSession(), -1);
    EXPECT_EQ(QVBalRmGetWspState(), QVB_RM_WSP_STATE_NONE);

    ASSERT_TRUE(env.runUntil([&] { return env.received(httpId).done(); }));
    // The status and the full 50 bytes show that the disconnect did not touch the HTTP request.
    EXPECT_EQ(env.received(httpId).status, 200);
    EXPECT_EQ(env.received(httpId).body.size(), 50u);

    // The next WSP request opens a new session.
    Received& again = env.fetch(Env::url("/text?size=5"));
    EXPECT_EQ(again.status, 200);
    // Registered by this test and not by env, so it is also removed here.
    QVBRmUnregisterClient(httpClient);
}

TEST_F(WspRequest, PausingAWspRequestHoldsItsBodyAndLeavesHttpTransactionsAlone)
{
    // The slow HTTP request serves as a clock as well: by the time it is done, the short WSP body
    // would have been delivered had the pause not held it.
    int32_t httpClient = QVBRmRegisterClient("Other", nullptr);
    ASSERT_GE(httpClient, 0);
    QVBRmSetNetworkInfo(httpClient, kHttpAccount);
    std::string slow = Env::url("/slow?delay=300&size=40");
    QVBRmRequestInfo info {};
    info.method = QVB_RM_METHOD_GET;
    info.priority = -1;
    info.szURL = const_cast<char*>(slow.c_str());
    info.szMainDocURL = info.szURL;
    QVBRmCallbackSet callbacks = Env::recordingCallbacks();
    int32_t httpId = QVBRmRequestUrl(httpClient, &info, nullptr, &callbacks, 0, nullptr);
    ASSERT_GT(httpId, 0);

    int32_t wspId = env.request(Env::url("/text?size=30"));
    int paused = 0;
    // Pauses from inside the header callback, which is before any of the body is handed over. The
    // callback sees the HTTP request too, hence the check of the id.
    env.onHeader = [&](int32_t reqId) {
        if (reqId == wspId)
            paused = QVBRmPauseReq(env.client(), reqId, 17);
    };
    ASSERT_TRUE(env.runUntil([&] { return env.received(httpId).done(); }));
    EXPECT_EQ(env.received(httpId).body.size(), 40u) << "the HTTP transaction was not paused";
    EXPECT_NE(paused, 0);
    ASSERT_TRUE(QVBRmFindEntity(wspId));
    // The request keeps its entity while paused, and its status says that it stopped after the
    // header.
    EXPECT_EQ(QVBRmFindEntity(wspId)->requestStatus, QVB_REQUEST_PAUSED_HEADER);
    EXPECT_TRUE(env.received(wspId).body.empty());
    // The lambda refers to local variables of this test, so it is taken out once it has done its
    // work.
    env.onHeader = nullptr;
    EXPECT_NE(QVBRmResumeReq(env.client(), wspId, 16), 0);
    ASSERT_TRUE(env.runUntil([&] { return env.received(wspId).done(); }));
    // The body held back is delivered whole after the resume.
    EXPECT_EQ(env.received(wspId).body.size(), 30u);
    QVBRmUnregisterClient(httpClient);
}

TEST_F(WspRequest, ConnectFailureAndAbortAreReportedWithTheirCodes)
{
    // Applies to one connect only, so the next request opens a session as usual.
    krtsim::SimWspStack::current()->failNextConnect(KRT_WSP_ERROR_FAILED);
    Received& refused = env.fetch(Env::url("/text"));
    // The expected code is made from QVBAL_WSP_STATUS_NONE and not from the error given to the
    // stack: a failed connect is reported without its own reason.
    EXPECT_EQ(refused.errorCode, QVBalRmConvertWspErrorToQVB(QVBAL_WSP_STATUS_NONE));

    int32_t id = env.request(Env::url("/slow?delay=400"));
    // The abort names a transaction, so the request must have been given one first.
    ASSERT_TRUE(env.runUntil([&] {
        QVBRmEntity* e = QVBRmFindEntity(id);
        return e && e->trId >= 0;
    }));
    krtsim::SimWspStack::current()->injectAbort(QVBalRmGetWspSession(), QVBRmFindEntity(id)->trId, KRT_WTP_NO_RESPONSE);
    ASSERT_TRUE(env.runUntil([&] { return env.received(id).done(); }));
    // Unlike the failed connect, an abort passes its reason on to the client.
    EXPECT_EQ(env.received(id).errorCode, QVBalRmConvertWspErrorToQVB(KRT_WTP_NO_RESPONSE));
    // Neither the failed connect nor the abort may leave a transaction counted as running.
    EXPECT_EQ(gQVBRm.runningCount, 0);
}

TEST_F(WspRequest, WspMultipartDeckIsDeliveredWithItsOwnType)
{
    Received& r = env.fetch(Env::url("/wspmultipart"));
    ASSERT_EQ(r.status, 200) << r.errorCode;
    // The header handed over is that of the part: its own type, and a length that matches the body
    // delivered rather than the multipart body around it.
    EXPECT_NE(r.header.find("X-QVB-Multi: YES\r\n"), std::string::npos) << r.header;
    EXPECT_NE(r.header.find("Content-Type: application/vnd.wap.wmlc\r\n"), std::string::npos) << r.header;
    EXPECT_NE(r.header.find("Content-Length: " + std::to_string(r.body.size()) + "\r\n"), std::string::npos);
    EXPECT_NE(r.body.find("multipart deck"), std::string::npos);
    EXPECT_TRUE(r.last);
}

// Sets no account, as these tests need no WSP session.
class MultipartOverHttp : public ::testing::Test {
protected:
    Env env;
};

TEST_F(MultipartOverHttp, MainBodyDeliveredOrBodyPassedThrough)
{
    ASSERT_TRUE(env.ready());
    Received& related = env.fetch(Env::url("/mpfixture?name=related"));
    EXPECT_EQ(related.status, 200);
    // Position 0, so neither the boundary line nor the part's headers come before the page.
    EXPECT_EQ(related.body.find("<html><head>"), 0u) << related.body;
    EXPECT_NE(related.header.find("Content-Type: text/html; charset=\"utf-8\"\r\n"), std::string::npos) << related.header;
    EXPECT_EQ(related.header.find("multipart/related"), std::string::npos);
    // The header is handed over once, already with the main part's type in place of
    // multipart/related.
    EXPECT_EQ(related.headerCalls, 1);

    // Collected over several chunks.
    Received& chunked = env.fetch(Env::url("/mpfixture?name=mixed&gap=5"));
    EXPECT_EQ(chunked.body, "<html><body>mixed main</body></html>");
    // The body came in several chunks but is delivered in one piece, because the main part is
    // picked out after everything has been collected.
    EXPECT_EQ(chunked.pieces.size(), 1u);

    Received& plain = env.fetch(Env::url("/mpfixture?name=noboundary"));
    EXPECT_EQ(plain.status, 200);
    // Without a boundary the body cannot be split, so it goes through unchanged, down to its last
    // line break, and keeps its multipart type.
    EXPECT_EQ(plain.body, "<html><body>not really multipart</body></html>\r\n");
    EXPECT_NE(plain.header.find("multipart/mixed"), std::string::npos);

    // A multipart body stopped half way leaves nothing collected behind.
    int32_t id = env.request(Env::url("/mpfixture?name=related&gap=300"));
    // Waits until the first part of the body is being collected, so that the stop falls between
    // two chunks.
    ASSERT_TRUE(env.runUntil([&] { return QVBMpCollectingCount() == 1; }));
    EXPECT_TRUE(env.received(id).order.empty()) << "nothing reaches the client before the last chunk";
    QVBRmRequestStop(env.client(), id);
    env.runFor(50);
    // Stopping has to release the collected data as well; the count would stay at 1 if only the
    // request were removed.
    EXPECT_EQ(QVBMpCollectingCount(), 0);
}

} // namespace
