// The simulated WSP stack: sessions and method invokes through the in-process gateway, the
// injected failures, and the decoding of binary WSP multipart bodies.
#include "sim/SimWspStack.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using krtsim::SimHttpStack;
using krtsim::SimWspStack;

namespace {

// Runs requests through the simulated WSP stack to a loopback HTTP server and checks what comes
// back through the callback table. A test opens a session with connect(), starts a method with
// methodInvoke() and calls run(), which pumps both stacks until they are idle. The callbacks
// append to one shared recorder, so tests can compare the exact order of events. The multipart
// test needs no stack: it hands hand-built bytes straight to the decoder.
struct WspRecorder {
    std::vector<std::string> events;
    int32_t status = 0;
    std::string header;
    std::string body;
    int32_t lastTransaction = 0;
    SimWspStack* stack = nullptr;
    bool acknowledge = true;
    int32_t ackResult = 1;

    // The callbacks are lambdas without captures, as plain function pointers require, so they get
    // the recorder through the user pointer given to connect().
    static WspRecorder& of(void* user) { return *static_cast<WspRecorder*>(user); }
    static KrtWspCallbacks callbacks()
    {
        KrtWspCallbacks cb {};
        cb.connectConfirm = [](int32_t, const char*, int32_t, void* user) { of(user).events.push_back("connect"); };
        cb.disconnect = [](int32_t, int32_t reason, int32_t, int32_t, int32_t, const char*, const char*, void* user) {
            of(user).events.push_back("disconnect " + std::to_string(reason));
        };
        cb.invokeConfirm = [](int32_t, int32_t, void* user) { of(user).events.push_back("invoke"); };
        cb.methodResult = [](int32_t session, int32_t tr, int32_t status, const char* header, const uint8_t* body,
                              int32_t length, void* user) {
            WspRecorder& r = of(user);
            r.events.push_back("result");
            r.status = status;
            r.header = header;
            r.body.assign(reinterpret_cast<const char*>(body), length);
            if (r.acknowledge)
                r.ackResult = r.stack->methodResultRes(session, tr, 0);
        };
        cb.methodAbort = [](int32_t, int32_t, int32_t reason, void* user) {
            of(user).events.push_back("abort " + std::to_string(reason));
        };
        cb.suspend = [](int32_t, int32_t reason, void* user) { of(user).events.push_back("suspend " + std::to_string(reason)); };
        return cb;
    }
};

class SimWspStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.error();
        recorder.stack = &wsp;
    }
    void run(int rounds = 400)
    {
        // The cap of 400 rounds makes a request that never finishes end in failed expectations
        // instead of a hang.
        for (int i = 0; i < rounds && (http.busy() || wsp.busy()); ++i) {
            wsp.process();
            http.runFor(10);
        }
        wsp.process();
    }
    int32_t connect()
    {
        int32_t session = -1;
        EXPECT_EQ(wsp.connect("10.0.0.1", 9201, wsp.defaultCapability(), 0, &callbacks, &recorder, &session), KRT_WSP_OK);
        run();
        return session;
    }

    qvbtest::LoopbackServer server;
    SimHttpStack http;
    // Built from http, so it must be declared after it; members are destroyed in reverse order and
    // this stack goes before the one it uses.
    SimWspStack wsp { http };
    WspRecorder recorder;
    KrtWspCallbacks callbacks = WspRecorder::callbacks();
};

TEST_F(SimWspStackTest, GetThroughTheGatewayReturnsTheOriginsAnswer)
{
    int32_t session = connect();
    ASSERT_GT(session, 0);
    EXPECT_EQ(wsp.gatewayOf(session), "10.0.0.1:9201");
    uint16_t tr = 0;
    std::string header = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\nAccept: */*\r\n";
    ASSERT_EQ(wsp.methodInvoke(session, &tr, KRT_HTTP_METHOD_GET, server.url("/chunked?size=2000&chunks=4").c_str(),
                  header.c_str(), nullptr, 0),
        KRT_WSP_OK);
    EXPECT_GT(tr, 0);
    run();
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "connect", "invoke", "result" }));
    // WSP has its own status codes: 0x20 stands for HTTP 200.
    EXPECT_EQ(recorder.status, 0x20);
    // The origin sends 2000 bytes in 4 chunks; the gateway joins them and drops the
    // Transfer-Encoding header, which no longer describes the body.
    EXPECT_EQ(recorder.body.size(), 2000u);
    EXPECT_NE(recorder.header.find("Content-Type: text/plain\r\n"), std::string::npos);
    EXPECT_EQ(recorder.header.find("Transfer-Encoding"), std::string::npos);
    EXPECT_EQ(recorder.ackResult, KRT_WSP_OK);
    // The callback has already acknowledged this transaction, which closed it, so a second
    // acknowledgement finds nothing.
    EXPECT_EQ(wsp.methodResultRes(session, tr, 0), KRT_WSP_ERROR_UNKNOWN_TRANSACTION);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].headers, header);
}

TEST_F(SimWspStackTest, PostBodyGoesWholeWithTheInvoke)
{
    int32_t session = connect();
    uint16_t tr = 0;
    std::string body(40000, 'w');
    ASSERT_EQ(wsp.methodInvoke(session, &tr, KRT_HTTP_METHOD_POST, server.url("/echo").c_str(),
                  "Content-Type: text/plain\r\n", reinterpret_cast<const uint8_t*>(body.data()),
                  static_cast<int32_t>(body.size())),
        KRT_WSP_OK);
    run();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, body);
    EXPECT_EQ(server.requests()[0].header("Content-Length"), "40000");
    EXPECT_EQ(recorder.status, 0x20);
}

TEST_F(SimWspStackTest, InjectedFailuresReachTheCallbacks)
{
    int32_t session = -1;
    // A failed connect shows in the return value alone and runs no callback. A refused one returns
    // success and reports the failure as a disconnect event, so the list below holds one entry.
    wsp.failNextConnect(KRT_WSP_ERROR_FAILED);
    EXPECT_EQ(wsp.connect("gw", 9201, 1, 0, &callbacks, &recorder, &session), KRT_WSP_ERROR_FAILED);
    wsp.refuseNextConnect(KRT_WSP_REASON_CONNECTERR);
    EXPECT_EQ(wsp.connect("gw", 9201, 1, 0, &callbacks, &recorder, &session), KRT_WSP_OK);
    run();
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "disconnect 229" }));

    recorder.events.clear();
    session = connect();
    uint16_t tr = 0;
    // The delay keeps the answer outstanding, so the abort hits an open transaction and no result
    // event may follow.
    ASSERT_EQ(wsp.methodInvoke(session, &tr, KRT_HTTP_METHOD_GET, server.url("/slow?delay=300").c_str(), "", nullptr, 0), 0);
    wsp.injectAbort(session, tr, KRT_WTP_NO_RESPONSE);
    wsp.injectSuspend(session, KRT_WSP_REASON_SUSPEND);
    run();
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "connect", "invoke", "abort 8", "suspend 226" }));
    // A suspended session still exists and answers busy; after the disconnect below, the same call
    // reports that there is no session.
    EXPECT_EQ(wsp.methodInvoke(session, &tr, KRT_HTTP_METHOD_GET, server.url("/text").c_str(), "", nullptr, 0),
        KRT_WSP_ERROR_BUSY);
    wsp.injectDisconnect(session, KRT_WSP_REASON_DISCONNECT);
    run();
    EXPECT_EQ(recorder.events.back(), "disconnect 225");
    EXPECT_EQ(wsp.methodInvoke(session, &tr, KRT_HTTP_METHOD_GET, server.url("/text").c_str(), "", nullptr, 0),
        KRT_WSP_ERROR_NO_SESSION);
}

// The finished body is 248 bytes: 1 for the part count, 26 for the first part and 221 for the
// second. The cuts at the end leave only the count (1), stop inside the first part's headers (5)
// and lose just the last data byte (247).
TEST(WspMultipart, DecodesPartsWithWellKnownAndTextualHeaders)
{
    // Two parts: text/vnd.wap.wml (0x88) with a textual Content-Location and a Content-ID,
    // then image/png in the general form with a name parameter, and a textual X-Extra header.
    std::vector<uint8_t> body = { 0x02 };
    std::vector<uint8_t> h1 = { 0x88, 0x8E };
    for (char c : std::string("deck.wml"))
        h1.push_back(static_cast<uint8_t>(c));
    h1.push_back(0);
    h1.push_back(0xC0);
    // A quote mark opens a quoted string that has no closing quote; the decoder drops it, so the
    // value starts at the angle bracket.
    h1.push_back(0x22);
    for (char c : std::string("<d1>"))
        h1.push_back(static_cast<uint8_t>(c));
    h1.push_back(0);
    std::string d1 = "<wml/>";
    // Each part starts with its header length and data length, here 18 and 6; values below 128
    // take one byte.
    body.push_back(static_cast<uint8_t>(h1.size()));
    body.push_back(static_cast<uint8_t>(d1.size()));
    body.insert(body.end(), h1.begin(), h1.end());
    body.insert(body.end(), d1.begin(), d1.end());

    std::vector<uint8_t> h2 = { 0x07, 0xA0, 0x85, 'a', '.', 'p', 'n', 0 };
    // The general form starts with the length of the value after this byte: 8 bytes so far, so 7.
    // It must be set before X-Extra is appended, which is not part of the content type.
    h2[0] = static_cast<uint8_t>(h2.size() - 1);
    for (char c : std::string("X-Extra"))
        h2.push_back(static_cast<uint8_t>(c));
    h2.push_back(0);
    h2.push_back('v');
    h2.push_back(0);
    std::string d2(200, 'P');
    body.push_back(static_cast<uint8_t>(h2.size()));
    // The high bit says that another byte follows: 1 x 128 + 0x48 (72) = 200.
    body.push_back(0x81);
    body.push_back(0x48); // 200 as a uintvar
    body.insert(body.end(), h2.begin(), h2.end());
    body.insert(body.end(), d2.begin(), d2.end());

    KrtWspPart* parts = krtsim::decodeWspMultipart(body.data(), body.size());
    ASSERT_NE(parts, nullptr);
    EXPECT_STREQ(parts->header, "Content-Type: text/vnd.wap.wml\r\nContent-Location: deck.wml\r\nContent-ID: <d1>\r\n");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(parts->body), parts->bodyLength), d1);
    ASSERT_NE(parts->next, nullptr);
    EXPECT_STREQ(parts->next->header, "Content-Type: image/png; name=a.pn\r\nX-Extra: v\r\n");
    EXPECT_EQ(parts->next->bodyLength, 200);
    EXPECT_EQ(parts->next->next, nullptr);
    krtsim::freeWspMultipart(parts);

    // Cut anywhere, the body is refused whole.
    for (size_t cut : { size_t(1), size_t(5), body.size() - 1 })
        EXPECT_EQ(krtsim::decodeWspMultipart(body.data(), cut), nullptr) << cut;
}

} // namespace
