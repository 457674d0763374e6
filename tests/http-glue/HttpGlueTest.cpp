// The HTTP and WSP glue, the request-header settings and inflate, on the simulated platform
// against the loopback server.
#include "platform/QVBalDebug.h"
#include "platform/QVBalHttp.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalProto.h"
#include "platform/QVBalRmConfig.h"
#include "platform/QVBalService.h"
#include "platform/QVBalUnCompress.h"
#include "platform/QVBalWsp.h"
#include "sim/Platform.h"
#include "sim/SimConfigFiles.h"
#include "sim/SimHttpStack.h"
#include "sim/SimNetworkGroups.h"
#include "sim/SimWspStack.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// What the request manager would see of one transaction.
struct Seen {
    int32_t status = 0;
    std::string header;
    std::string body;
    bool complete = false;
    int32_t abortError = 0;
    int32_t notifyError = -1;
    std::string certificate;
    std::string certificateInfo;
    std::string upload;
    int32_t transaction = -1;
    enum { None,
        Accept,
        Reject } certificateAnswer
        = None;
};

Seen& seen(void* context) { return *static_cast<Seen*>(context); }

const QVBalHttpCallbacks kCallbacks = {
    [](int32_t, int32_t status, char* header, uint8_t* body, int32_t length, void* context) {
        Seen& s = seen(context);
        s.status = status;
        s.header = header;
        if (body)
            s.body.assign(reinterpret_cast<char*>(body), length);
        s.complete = strcasestr(header, "chunked") == nullptr;
        QVBalMemFree(header);
        QVBalMemFree(body);
    },
    [](int32_t, uint8_t* data, int32_t length, void* context) {
        Seen& s = seen(context);
        if (data)
            s.body.append(reinterpret_cast<char*>(data), length);
        else
            s.complete = true;
        QVBalMemFree(data);
    },
    [](int32_t, int32_t error, void* context) { seen(context).abortError = error; },
    [](int32_t tr, int32_t most, void* context) {
        Seen& s = seen(context);
        size_t n = std::min<size_t>(most, s.upload.size());
        QVBalHttpAddChunk(tr, n ? reinterpret_cast<const uint8_t*>(s.upload.data()) : nullptr, static_cast<int32_t>(n));
        s.upload.erase(0, n);
    },
    [](int32_t tr, int32_t kind, const char* certificate, int32_t sslError, void* context) {
        Seen& s = seen(context);
        if (kind == 1) {
            // The certificate of a secure response comes as a record; its subject stands for it.
            s.certificateInfo = reinterpret_cast<const CertificateRecord*>(certificate)->subject;
            return;
        }
        s.notifyError = sslError;
        s.certificate = certificate;
        if (s.certificateAnswer == Seen::Accept)
            QVBalHttpResumeRequest(tr, 0);
        else if (s.certificateAnswer == Seen::Reject)
            QVBalHttpPauseRequest(tr, 1);
    },
};

krtsim::PlatformSettings tracing()
{
    krtsim::PlatformSettings settings;
    settings.traceMask = 0xFFFFFFFFu;
    return settings;
}

class HttpGlueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVBalSetServiceTable(platform.table(), 1);
        ASSERT_TRUE(server.start()) << server.error();
    }
    // The header block as the request manager builds it.
    std::string moduleHeader(const std::string& extra = "") const
    {
        return "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n" + QVBalRmGetAcceptHeader()
            + "Accept-Language: " + QVBalRmGetLocaleString() + "\r\n" + QVBalRmGetExtraHeaders() + extra;
    }
    int32_t send(const std::string& url, Seen& s, uint8_t method = 0x40, const std::string& header = "",
        const std::string& body = "")
    {
        std::string block = header.empty() ? moduleHeader() : header;
        s.transaction = QVBalHttpSendRequest(url.c_str(), method, block.c_str(),
            body.empty() ? nullptr : reinterpret_cast<const uint8_t*>(body.data()), static_cast<int32_t>(body.size()), -1,
            &kCallbacks, &s);
        return s.transaction;
    }
    bool finish(Seen& s, uint64_t ms = 10000)
    {
        return platform.runUntil([&] { return s.complete || s.abortError; }, ms);
    }
    std::string inflateAll(const std::string& compressed, int32_t kind, size_t pieces, int32_t* code)
    {
        uint8_t state = 0;
        void* stream = nullptr;
        std::string out;
        size_t step = (compressed.size() + pieces - 1) / pieces;
        *code = 0;
        for (size_t at = 0; at < compressed.size() && *code == 0; at += step) {
            uint8_t* piece = nullptr;
            int32_t length = 0;
            size_t n = std::min(step, compressed.size() - at);
            *code = QVBalUnCompress(reinterpret_cast<const uint8_t*>(compressed.data()) + at, static_cast<int32_t>(n), kind,
                &piece, &length, &state, &stream);
            if (*code == 0 && piece)
                out.append(reinterpret_cast<char*>(piece), length);
            if (*code) {
                EXPECT_EQ(piece, nullptr);
            }
            QVBalMemFree(piece);
        }
        QVBalUnCompressRelease(&state, &stream);
        EXPECT_EQ(stream, nullptr);
        return out;
    }

    krtsim::Platform platform { tracing() };
    krtsim::NetworkServices& net = *krtsim::NetworkServices::of(platform);
    qvbtest::LoopbackServer server;
};

TEST_F(HttpGlueTest, GetAndLongPostArriveWithExactlyTheModuleHeaderLines)
{
    Seen get;
    ASSERT_GT(send(server.url("/text?size=777"), get), 0);
    ASSERT_TRUE(finish(get));
    EXPECT_EQ(QVBalRmConvertHttpErrorToQVB(get.status), 200);
    EXPECT_EQ(get.body, qvbtest::serverPattern(777));

    std::string body;
    for (int i = 0; i < 60000; ++i)
        body.push_back(static_cast<char>('A' + i % 23));
    std::string header = moduleHeader("Content-Length: 60000\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n");
    Seen post;
    post.upload = body.substr(25600);
    ASSERT_GT(send(server.url("/echo"), post, 0x60, header, body.substr(0, 25600)), 0);
    ASSERT_TRUE(finish(post));
    EXPECT_EQ(post.abortError, 0);

    auto logged = server.requests();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].headers, moduleHeader());
    EXPECT_EQ(logged[1].headers, header);
    EXPECT_EQ(logged[1].body, body);
}

TEST_F(HttpGlueTest, SchemeCaseUrlLengthAndTracedUrls)
{
    Seen upper;
    std::string url = server.url("/text?size=3");
    ASSERT_GT(send("HTTP" + url.substr(4), upper), 0);
    ASSERT_TRUE(finish(upper));
    EXPECT_EQ(upper.body.size(), 3u);
    EXPECT_TRUE(platform.debug().traced("url= " + url + " timeOut 90000"));

    Seen https;
    send("HTTPS://127.0.0.1:1/x", https);
    EXPECT_TRUE(platform.debug().traced("url= https://127.0.0.1:1/x"));
    Seen mixed;
    send("httpS://127.0.0.1:1/y", mixed);
    EXPECT_TRUE(platform.debug().traced("url= https://127.0.0.1:1/y"));

    Seen tooLong;
    EXPECT_EQ(send("HTTP://127.0.0.1:1/" + std::string(QVBAL_HTTP_URL_SIZE, 'a'), tooLong), -1);
    EXPECT_EQ(QVBalRmConvertHttpErrorToQVB(QVBalGetLastError()), 57);

    Seen secret;
    std::string withUser = "http://alice:s3cret@127.0.0.1:" + std::to_string(server.port()) + "/text";
    ASSERT_GT(send(withUser, secret), 0);
    ASSERT_TRUE(finish(secret));
    EXPECT_FALSE(platform.debug().traced("s3cret"));
    EXPECT_FALSE(platform.debug().traced("alice"));
    EXPECT_TRUE(platform.debug().traced("url= http://127.0.0.1:" + std::to_string(server.port()) + "/text"));
}

TEST_F(HttpGlueTest, CompressedBodiesInflate)
{
    struct Case {
        const char* path;
        int32_t kind;
    } cases[] = { { "/gzip?size=200000", 1 }, { "/zlib?size=200000", 2 }, { "/rawdeflate?size=200000", 2 } };
    for (const Case& c : cases) {
        Seen s;
        ASSERT_GT(send(server.url(c.path), s), 0);
        ASSERT_TRUE(finish(s));
        ASSERT_EQ(s.abortError, 0) << c.path;
        for (size_t pieces : { size_t(1), size_t(7) }) {
            int32_t code = -1;
            EXPECT_EQ(inflateAll(s.body, c.kind, pieces, &code), qvbtest::serverPattern(200000)) << c.path << " " << pieces;
            EXPECT_EQ(code, 0) << c.path;
        }
    }
}

TEST_F(HttpGlueTest, InflateRefusesBadDataArgumentsAndOverOneMegabyte)
{
    std::string big = qvbtest::serverPattern(0x100000 + 10);
    uLongf length = compressBound(big.size());
    std::string packed(length, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(&packed[0]), &length, reinterpret_cast<const Bytef*>(big.data()),
                  big.size(), 9),
        Z_OK);
    packed.resize(length);
    int32_t code = 0;
    EXPECT_TRUE(inflateAll(packed, 2, 1, &code).empty());
    EXPECT_EQ(code, 118);
    EXPECT_TRUE(inflateAll(std::string(100, 'x'), 1, 1, &code).empty());
    EXPECT_EQ(code, 129);
    uint8_t state = 0;
    void* stream = nullptr;
    uint8_t* out = nullptr;
    int32_t outLength = 0;
    EXPECT_EQ(QVBalUnCompress(nullptr, 10, 1, &out, &outLength, &state, &stream), 12);
    EXPECT_EQ(QVBalUnCompress(reinterpret_cast<const uint8_t*>("x"), 0, 1, &out, &outLength, &state, &stream), 12);
}

TEST_F(HttpGlueTest, TruncatedBodyAborts)
{
    Seen s;
    ASSERT_GT(send(server.url("/truncated?size=5000&sent=1000"), s), 0);
    ASSERT_TRUE(finish(s));
    EXPECT_EQ(s.status, 0);
    EXPECT_FALSE(s.complete);
    EXPECT_EQ(QVBalRmConvertHttpErrorToQVB(s.abortError), 63);
}

TEST_F(HttpGlueTest, ResultConversions)
{
    struct Case {
        int32_t result, answer;
    } http[] = { { 16, -1 }, { 17, 101 }, { 32, 200 }, { 0x30 + 2, 302 }, { 0x40 + 4, 404 }, { 0x60, 500 },
        { 0x1002F, 121 }, { 0x2002F, 56 }, { 0xC002F, 66 }, { 0xD002F, 67 }, { 0x15002F, 75 }, { 0x16002F, -1 } };
    for (const Case& c : http)
        EXPECT_EQ(QVBalRmConvertHttpErrorToQVB(c.result), c.answer) << c.result;
    EXPECT_EQ(QVBalRmConvertHttpErrorToQVB(0x17002F), 78);
    EXPECT_EQ(QVBalGetCurrentStatus(), QVBAL_STATUS_SSL_NO_CERT);
    QVBalSetCurrentStatus(0);
    Case wsp[] = { { 0, 56 }, { 9, 68 }, { 0xE0, 26 }, { 0xE9, 67 }, { -3001, 52 }, { -3012, 74 }, { 0xEA, -1 } };
    for (const Case& c : wsp)
        EXPECT_EQ(QVBalRmConvertWspErrorToQVB(c.result), c.answer) << c.result;
    Case ssl[] = { { 42, 137 }, { 45, 136 }, { 48, 135 }, { 0, 134 } };
    for (const Case& c : ssl)
        EXPECT_EQ(QVBalRmConvertSslErrorToQVB(c.result), c.answer);
}

TEST_F(HttpGlueTest, HeaderSettingsFromTheConfigurationFile)
{
    EXPECT_STREQ(QVBalRmGetAcceptHeader(), QVBalRmGetAcceptHeader());
    EXPECT_NE(std::string(QVBalRmGetExtraHeaders()).find("Accept-Encoding: gzip,deflate\r\n"), std::string::npos);
    EXPECT_EQ(QVBalRmInitHeaderConfig(), 0);

    std::string accept = "Accept: " + std::string(1500, 'a');
    ASSERT_TRUE(net.config->write("BrRmConfig.ini",
        "[HTTP_REQUEST_HEADER]\nACCEPT=" + accept + "\nOTHER_FIELDS=X-One: 1\\r\\nX-Two: 2\\r\\n\nUNUSED=z\n"));
    EXPECT_EQ(QVBalRmInitHeaderConfig(), 1);
    EXPECT_EQ(QVBalRmGetAcceptHeader(), accept);
    EXPECT_STREQ(QVBalRmGetExtraHeaders(), "X-One: 1  \r\nX-Two: 2  \r\n");
    EXPECT_EQ(QVBalRmInitHeaderConfig(), 1); // read again: the old values are replaced, not leaked
    QVBalRmExitHeaderConfig();
    EXPECT_NE(std::string(QVBalRmGetExtraHeaders()).find("X-Wap-Proxy-Cookie: none\r\n"), std::string::npos);

    EXPECT_STREQ(QVBalRmGetLocaleString(), "en");
    platform.settings().locale = 33;
    EXPECT_STREQ(QVBalRmGetLocaleString(), "he");
    platform.settings().locale = 31;
    EXPECT_STREQ(QVBalRmGetLocaleString(), "en");
    EXPECT_TRUE(platform.debug().traced("QVBBalRmGetCurrentLocaleString: No matching language code. \n"));

    char* name = QVBalGetAppName();
    char* version = QVBalGetAppVersion();
    char* agent = QVBalGetUserAgent();
    EXPECT_STREQ(name, "Netscape");
    EXPECT_STREQ(version, "5.0");
    EXPECT_EQ(std::string(agent), net.userAgent);
    QVBalMemFree(name);
    QVBalMemFree(version);
    QVBalMemFree(agent);
}

class HttpsGlueTest : public HttpGlueTest {
protected:
    void SetUp() override
    {
        QVBalSetServiceTable(platform.table(), 1);
        ASSERT_TRUE(server.start()) << server.error();
        ASSERT_TRUE(tlsServer.start()) << tlsServer.error();
        net.http->addClientCertificate(7, tlsServer.certificateFile(), tlsServer.keyFile());
    }
    qvbtest::LoopbackServer tlsServer { qvbtest::LoopbackServer::Options { true, true } };
};

TEST_F(HttpsGlueTest, CertificateQuestionAndClientCertificateForTheAskingHostOnly)
{
    // Rejecting the self-signed certificate ends the transaction.
    Seen rejected;
    rejected.certificateAnswer = Seen::Reject;
    ASSERT_GT(send(tlsServer.url("/text?size=9"), rejected), 0);
    ASSERT_TRUE(finish(rejected));
    EXPECT_EQ(QVBalRmConvertSslErrorToQVB(rejected.notifyError), 135);
    EXPECT_NE(rejected.certificate.find("BEGIN CERTIFICATE"), std::string::npos);
    EXPECT_NE(rejected.abortError, 0);

    // Accepted, the handshake goes on and the server asks for a client certificate.
    Seen asked;
    asked.certificateAnswer = Seen::Accept;
    ASSERT_GT(send(tlsServer.url("/text?size=9"), asked), 0);
    ASSERT_TRUE(finish(asked));
    EXPECT_EQ(QVBalRmConvertHttpErrorToQVB(asked.abortError), 78);
    QVBalSetCertiID(7);

    // A transaction to another host does not get the certificate; the retry does.
    Seen other;
    ASSERT_GT(send(server.url("/text?size=4"), other), 0);
    EXPECT_EQ(net.http->clientCertificateOf(other.transaction), -1);
    EXPECT_EQ(QVBalGetCurrentStatus(), QVBAL_STATUS_SSL_NO_CERT);
    Seen retry;
    retry.certificateAnswer = Seen::Accept;
    ASSERT_GT(send(tlsServer.url("/text?size=9"), retry), 0);
    EXPECT_EQ(net.http->clientCertificateOf(retry.transaction), 7);
    EXPECT_EQ(QVBalGetCurrentStatus(), -1);
    ASSERT_TRUE(finish(retry));
    ASSERT_TRUE(finish(other));
    EXPECT_EQ(retry.body, qvbtest::serverPattern(9));
    EXPECT_NE(rejected.certificate.find("BEGIN CERTIFICATE"), std::string::npos);
    EXPECT_EQ(retry.certificateInfo, "CN=127.0.0.1");
    EXPECT_TRUE(other.certificateInfo.empty());
    EXPECT_EQ(other.body, qvbtest::serverPattern(4));
    Seen next;
    ASSERT_GT(send(tlsServer.url("/text?size=9"), next), 0);
    EXPECT_EQ(net.http->clientCertificateOf(next.transaction), -1);
    // Left running: the platform going away ends it without leaking the glue's record.
}

// The WSP glue through the in-process gateway.
struct WspSeen {
    std::vector<std::string> events;
    int32_t status = 0;
    std::string header;
    std::string body;
    int32_t session = -1;
} s_wsp;

TEST_F(HttpGlueTest, WspGetThroughTheGatewayReturnsTheOriginsBodyAndHeaders)
{
    s_wsp = WspSeen();
    __QVBalRmWspRegisterCallback([](int32_t, const char*, int32_t) { s_wsp.events.push_back("connect"); },
        [](int32_t, int32_t reason, int32_t, int32_t, int32_t, char* headers, char* text) {
            s_wsp.events.push_back("disconnect " + std::to_string(reason));
            QVBalMemFree(headers);
            QVBalMemFree(text);
        },
        [](int32_t, int32_t) { s_wsp.events.push_back("invoke"); },
        [](int32_t session, int32_t tr, int32_t status, char* header, uint8_t* body, int32_t length) {
            s_wsp.events.push_back("result");
            s_wsp.status = QVBalRmConvertHttpErrorToQVB(status);
            s_wsp.header = header;
            s_wsp.body.assign(reinterpret_cast<char*>(body), length);
            EXPECT_EQ(QVBalRmWspSMethodResultRes(session, tr, 0), 0);
            QVBalMemFree(header);
            QVBalMemFree(body);
        },
        [](int32_t, int32_t, int32_t reason) { s_wsp.events.push_back("abort " + std::to_string(reason)); },
        [](int32_t, int32_t reason) { s_wsp.events.push_back("suspend " + std::to_string(reason)); });
    int32_t capability = QVBalWspGetDefCapability();
    ASSERT_NE(capability, 0);
    ASSERT_EQ(QVBalWspConnect("10.1.1.1", 9201, capability, 0, &s_wsp.session), 0);
    QVBalRmSetWspSession(s_wsp.session);
    QVBalRmSetWspState(2);
    ASSERT_TRUE(platform.runUntil([] { return !s_wsp.events.empty(); }, 5000));
    QVBalRmSetWspState(3);
    uint16_t tr = 0;
    std::string header = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n" + QVBalRmGetWspAcceptHeader();
    ASSERT_EQ(QVBalWspMethodInvoke(s_wsp.session, &tr, 0x40, server.url("/gzip?size=3000").c_str(), header.c_str(),
                  nullptr, 0),
        0);
    ASSERT_TRUE(platform.runUntil([] { return s_wsp.events.size() >= 3; }, 10000));
    EXPECT_EQ(s_wsp.events, (std::vector<std::string> { "connect", "invoke", "result" }));
    EXPECT_EQ(s_wsp.status, 200);
    EXPECT_NE(s_wsp.header.find("Content-Encoding: gzip\r\n"), std::string::npos);
    int32_t code = -1;
    EXPECT_EQ(inflateAll(s_wsp.body, 1, 1, &code), qvbtest::serverPattern(3000));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].headers, header);

    net.wsp->injectDisconnect(s_wsp.session, KRT_WSP_REASON_DISCONNECT);
    ASSERT_TRUE(platform.runUntil([] { return s_wsp.events.size() >= 4; }, 5000));
    EXPECT_EQ(s_wsp.events.back(), "disconnect 225");
    _QVBalRmWspDisconnectSession();
    EXPECT_EQ(QVBalRmGetWspSession(), -1);
    EXPECT_EQ(QVBalRmGetWspSessionStatus(), QVBAL_WSP_STATUS_NONE);
    EXPECT_EQ(QVBalRmGetWspState(), 0);
}

TEST(WspGlue, DecodedMultipartPartsAreModuleHeapCopies)
{
    krtsim::Platform platform;
    QVBalSetServiceTable(platform.table(), 1);
    const uint8_t body[] = { 0x01, 0x01, 0x03, 0x83, 'a', 'b', 'c' };
    QVBalWspPart* parts = nullptr;
    ASSERT_EQ(QVBalWspDecodeMultipart(body, sizeof body, &parts), 1);
    ASSERT_NE(parts, nullptr);
    EXPECT_STREQ(parts->header, "Content-Type: text/plain\r\n");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(parts->body), parts->bodyLength), "abc");
    QVBalMemFree(parts->header);
    QVBalMemFree(parts->body);
    QVBalMemFree(parts);
    EXPECT_EQ(QVBalWspDecodeMultipart(body, 3, &parts), 0);
    EXPECT_EQ(parts, nullptr);
}

} // namespace
