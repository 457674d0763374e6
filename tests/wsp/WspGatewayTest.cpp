// WSP requests through Debian's kannel gateway: connectionless WSP over UDP to the wapbox,
// which fetches from the loopback HTTP server and answers with its own encodings.
#include "network/RequestMgr/QVBRmInternal.h"
#include "network/RequestMgr/QVBRmWsp.h"
#include "sim/SimConnections.h"
#include "sim/SimWspGateway.h"
#include "sim/SimWspStack.h"
#include "tests/support/RmTestEnv.h"
#include "tests/wsp/KannelGateway.h"
#include "tests/wsp/WspStackRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using rmtest::Env;
using rmtest::Received;

namespace {

const int32_t kWspAccount = 8;

class WspGateway : public ::testing::Test {
protected:
    // Keeps the reason of a failed start for SetUp, which runs later and for each test.
    static void SetUpTestSuite() { s_gateway = wsptest::KannelGateway::startForSuite(&s_reason); }
    static void TearDownTestSuite()
    {
        delete s_gateway;
        s_gateway = nullptr;
    }
    void SetUp() override
    {
        // A missing kannel skips the test, but one that is installed and does not start fails it
        // with the stored reason.
        if (!wsptest::KannelGateway::installed())
            GTEST_SKIP() << "kannel (bearerbox and wapbox) is not installed: the gateway tests are skipped";
        ASSERT_TRUE(s_gateway) << s_reason;
        ASSERT_TRUE(env.ready());
        auto gateway = std::make_unique<krtsim::SimWspGateway>("127.0.0.1", s_gateway->udpPort());
        ASSERT_TRUE(gateway->ready());
        // From here on the stack's requests go to kannel. The account is then registered with the
        // same address, and the client is switched to it last.
        krtsim::SimWspStack::current()->setGateway(std::move(gateway));
        env.connections()->setAccount(
            kWspAccount, krtsim::SimConnections::wspProfile("127.0.0.1", s_gateway->udpPort(), 0));
        QVBRmSetNetworkInfo(env.client(), kWspAccount);
    }
    void TearDown() override
    {
        // The session is closed while the gateway is still set on the stack. This runs after a
        // skipped SetUp as well.
        QVBRmWspDisconnectSession();
        if (krtsim::SimWspStack::current())
            krtsim::SimWspStack::current()->setGateway(nullptr);
    }

    Env env;
    // Shared by the tests of the suite, while env is made anew for each one.
    static wsptest::KannelGateway* s_gateway;
    static std::string s_reason;
};

wsptest::KannelGateway* WspGateway::s_gateway = nullptr;
std::string WspGateway::s_reason;


TEST_F(WspGateway, HandsetThatTakesCompiledContentGetsCompiledDeckAndScript)
{
    // The stack on its own, for a handset whose Accept names only the compiled forms.
    krtsim::SimWspStack& stack = *krtsim::SimWspStack::current();
    // The recorder's callbacks put what arrives into stackResult(), which the checks below read.
    KrtWspCallbacks callbacks = wsptest::recordingCallbacks();
    int32_t session = -1;
    ASSERT_EQ(stack.connect("127.0.0.1", s_gateway->udpPort(), stack.defaultCapability(), 0, &callbacks, nullptr,
                  &session),
        KRT_WSP_OK);
    const char* accept = "Accept: application/vnd.wap.wmlc, application/vnd.wap.wmlscriptc, image/*\r\n"
                         "User-Agent: QVB-handset\r\n";
    // For each path, the type expected after compiling and a piece of the source text that must be
    // gone by then.
    struct Case {
        const char* path;
        const char* type;
        const char* source;
    } cases[] = {
        { "/deck.wml", "Content-Type: application/vnd.wap.wmlc", "<wml>" },
        { "/script.wmls", "Content-Type: application/vnd.wap.wmlscriptc", "extern function" },
    };
    for (const Case& c : cases) {
        // Cleared for each request, or the done flag of the first would end the wait for the
        // second at once.
        wsptest::stackResult() = wsptest::StackResult {};
        uint16_t transaction = 0;
        std::string url = Env::url(c.path);
        ASSERT_EQ(stack.methodInvoke(session, &transaction, 0x40, url.c_str(), accept, nullptr, 0), KRT_WSP_OK);
        ASSERT_TRUE(env.runUntil([] { return wsptest::stackResult().done; }));
        // WSP has its own status codes: 0x20 is its form of HTTP 200.
        EXPECT_EQ(wsptest::stackResult().status, 0x20) << c.path;
        EXPECT_EQ(wsptest::stackResult().header.find(c.type), 0u) << wsptest::stackResult().header;
        EXPECT_NE(wsptest::stackResult().header.find("Date: "), std::string::npos) << wsptest::stackResult().header;
        // An empty body would pass the next check, since it does not contain the source text
        // either.
        ASSERT_GT(wsptest::stackResult().body.size(), 1u);
        EXPECT_EQ(wsptest::stackResult().body.find(c.source), std::string::npos) << c.path << ": not the source text";
    }
    // stackResult() still holds the last case, so this check needs the script to stay last in the
    // table.
    EXPECT_NE(wsptest::stackResult().body.find(std::string("twice")), std::string::npos) << "the function name is kept";
    // The test opened this session on the stack itself, so it also closes it.
    stack.disconnect(session);
}

TEST_F(WspGateway, ModuleRequestsTravelThroughTheGateway)
{
    // The module's own Accept names the text deck, which the gateway then passes unchanged
    // with its own headers.
    Env::clearServerLog();
    // The server's log was cleared just before, so entry 0 is this request as the gateway passed
    // it on.
    Received& deck = env.fetch(Env::url("/deck.wml"));
    ASSERT_EQ(deck.status, 200) << "error " << deck.errorCode;
    EXPECT_NE(deck.header.find("Content-Type: text/vnd.wap.wml"), std::string::npos) << deck.header;
    EXPECT_NE(deck.header.find("Encoding-Version: "), std::string::npos) << "added by the gateway: " << deck.header;
    EXPECT_NE(deck.body.find("Hello from the loopback deck"), std::string::npos);
    EXPECT_TRUE(deck.last);
    ASSERT_GE(Env::serverLogCount(), 1u);
    EXPECT_EQ(Env::serverLogTarget(0), "/deck.wml");
    // The test sets no such header: it is added on the way and has to survive the gateway.
    EXPECT_NE(Env::serverLogHeaders(0).find("Accept-Language: "), std::string::npos) << Env::serverLogHeaders(0);

    Received& missing = env.fetch(Env::url("/no-such-page"));
    // A missing page is an ordinary answer with its status, and it is still marked as the last
    // piece.
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.last);

    Received& multipart = env.fetch(Env::url("/wspmultipart"));
    EXPECT_EQ(multipart.status, 200) << "error " << multipart.errorCode;
    EXPECT_NE(multipart.body.find("multipart deck"), std::string::npos);
}

TEST(WspGatewayPdu, RequestsEncodeAndRepliesDecode)
{
    std::vector<uint8_t> get = krtsim::SimWspGateway::encodeRequest(7, 0x40, "http://h/p",
        "Host: h\r\nAccept: text/vnd.wap.wml\r\nConnection: close\r\n", nullptr, 0);
    // 0x07 is the transaction, 0x40 the GET, 0x0A the URL's length of 10. Then come the URL and
    // the Accept header as two zero-terminated texts: 3 + 10 + 7 + 17 = 37 bytes. The length is
    // given because the text holds zero bytes. Host and Connection are left out.
    std::string expected = std::string("\x07\x40\x0Ahttp://h/pAccept\0text/vnd.wap.wml\0", 37);
    EXPECT_EQ(std::string(get.begin(), get.end()), expected);

    const uint8_t post[] = { 'a', '=', '1' };
    std::vector<uint8_t> p = krtsim::SimWspGateway::encodeRequest(
        9, 0x60, "http://h/f", "Content-Type: application/x-www-form-urlencoded\r\n", post, 3);
    // An ASSERT, because the lines below read p[1] and the last three bytes. The posted data ends
    // the request, with no terminator.
    ASSERT_GT(p.size(), 3u);
    EXPECT_EQ(p[1], 0x60);
    EXPECT_EQ(std::string(p.end() - 3, p.end()), "a=1");

    // Reply: TID, PDU type, status 0x20, headers (wmlc, Content-Length 3), data.
    const uint8_t reply[] = { 0x05, 0x04, 0x20, 0x03, 0x94, 0x8D, 0x83, 0x01, 0x02, 0x03 };
    uint8_t tid = 0;
    int32_t status = 0;
    std::string header;
    std::vector<uint8_t> body;
    ASSERT_TRUE(krtsim::SimWspGateway::decodeReply(reply, sizeof reply, tid, status, header, body));
    EXPECT_EQ(tid, 5);
    EXPECT_EQ(status, 0x20);
    EXPECT_EQ(header, "Content-Type: application/vnd.wap.wmlc\r\nContent-Length: 3\r\n");
    EXPECT_EQ(body.size(), 3u);
    // With 0 to 3 bytes the reply ends before the byte that gives the length of the headers.
    for (size_t cut = 0; cut < 4; ++cut)
        EXPECT_FALSE(krtsim::SimWspGateway::decodeReply(reply, cut, tid, status, header, body)) << cut;
    // Claims 0x7F = 127 header bytes with a single one present, so the length must be checked
    // against what arrived.
    const uint8_t lying[] = { 0x05, 0x04, 0x20, 0x7F, 0x94 };
    EXPECT_FALSE(krtsim::SimWspGateway::decodeReply(lying, sizeof lying, tid, status, header, body));
}

} // namespace
