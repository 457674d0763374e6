// The simulated HTTP stack against the loopback server: what goes on the wire, and the
// indications that come back.
#include "sim/SimHttpStack.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using krtsim::SimHttpStack;
using qvbtest::LoopbackServer;

namespace {

struct Recorder {
    struct Event {
        std::string kind;
        int32_t value = 0;
        std::string text {};
        std::string data {};
    };
    std::vector<Event> events;
    bool closed = false;
    SimHttpStack* stack = nullptr;
    std::string upload; // body still to hand over on moreData
    std::function<void(const Event&)> onEvent;

    void add(Event event)
    {
        events.push_back(event);
        if (onEvent)
            onEvent(events.back());
    }
    std::string body() const
    {
        std::string all;
        for (auto& e : events) {
            if (e.kind == "response" || e.kind == "chunk")
                all += e.data;
        }
        return all;
    }
    bool has(const std::string& kind) const
    {
        for (auto& e : events) {
            if (e.kind == kind)
                return true;
        }
        return false;
    }
    const Event* first(const std::string& kind) const
    {
        for (auto& e : events) {
            if (e.kind == kind)
                return &e;
        }
        return nullptr;
    }

    static Recorder& of(void* user) { return *static_cast<Recorder*>(user); }
    static KrtHttpCallbacks callbacks()
    {
        KrtHttpCallbacks cb {};
        cb.response = [](int32_t, int32_t status, const char* header, const uint8_t* body, int32_t length, void* user) {
            of(user).add({ "response", status, header, std::string(reinterpret_cast<const char*>(body), length) });
        };
        cb.chunk = [](int32_t, const uint8_t* data, int32_t length, void* user) {
            of(user).add({ "chunk", length, "", data ? std::string(reinterpret_cast<const char*>(data), length) : "" });
        };
        cb.abort = [](int32_t, int32_t error, void* user) { of(user).add({ "abort", error }); };
        cb.moreData = [](int32_t tr, int32_t most, void* user) {
            Recorder& r = of(user);
            r.add({ "moreData", most });
            size_t n = std::min<size_t>(most, r.upload.size());
            if (n)
                r.stack->addChunk(tr, reinterpret_cast<const uint8_t*>(r.upload.data()), static_cast<int32_t>(n));
            else
                r.stack->addChunk(tr, nullptr, 0);
            r.upload.erase(0, n);
        };
        cb.notify = [](int32_t, int32_t kind, const char* cert, int32_t sslError, void* user) {
            // A secure response's certificate comes as a record: its subject stands for it.
            const char* text = cert && kind == KRT_HTTP_NOTIFY_CERT_INFO ? reinterpret_cast<const CertificateRecord*>(cert)->subject : cert;
            of(user).add({ "notify", kind * 1000 + sslError, text ? text : "" });
        };
        cb.closed = [](int32_t, void* user) { of(user).closed = true; };
        return cb;
    }
};

class SimHttpStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.error();
        recorder.stack = &stack;
    }
    std::string hostHeader() const { return "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"; }
    int32_t get(const std::string& path, const std::string& extra = "")
    {
        std::string header = hostHeader() + "Accept: */*\r\n" + extra;
        return stack.sendRequest(server.url(path).c_str(), KRT_HTTP_METHOD_GET, header.c_str(), nullptr, 0, -1, 0,
            &callbacks, &recorder);
    }
    void run(int ms = 5000) { stack.runFor(ms); }

    LoopbackServer server;
    int32_t lastError = 0;
    SimHttpStack stack { SimHttpStack::Hooks { nullptr, [this](int32_t error) { lastError = error; } } };
    Recorder recorder;
    KrtHttpCallbacks callbacks = Recorder::callbacks();
};

TEST_F(SimHttpStackTest, GetSendsExactlyTheModuleHeaderLines)
{
    std::string header = hostHeader() + "Accept: text/html\r\nAccept-Language: en\r\nX-Empty: \r\n";
    int32_t tr = stack.sendRequest(server.url("/text?size=300").c_str(), KRT_HTTP_METHOD_GET, header.c_str(), nullptr,
        0, -1, 0, &callbacks, &recorder);
    ASSERT_GT(tr, 0);
    run();
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].kind, "response");
    EXPECT_EQ(recorder.events[0].value, 0x20);
    EXPECT_EQ(recorder.events[0].data.size(), 300u);
    EXPECT_NE(recorder.events[0].text.find("Content-Length: 300\r\n"), std::string::npos);
    EXPECT_NE(recorder.events[0].text.compare(0, 5, "HTTP/"), 0);
    EXPECT_TRUE(recorder.closed);
    auto logged = server.requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].headers, header);
}

TEST_F(SimHttpStackTest, StreamedPostArrivesIntact)
{
    std::string body;
    for (int i = 0; i < 60000; ++i)
        body.push_back(static_cast<char>('a' + i % 26));
    std::string header = hostHeader() + "Accept: */*\r\nContent-Length: 60000\r\nTransfer-Encoding: chunked\r\n";
    recorder.upload = body.substr(25600);
    int32_t tr = stack.sendRequest(server.url("/echo").c_str(), KRT_HTTP_METHOD_POST, header.c_str(),
        reinterpret_cast<const uint8_t*>(body.data()), 25600, -1, 0, &callbacks, &recorder);
    ASSERT_GT(tr, 0);
    run();
    ASSERT_TRUE(recorder.has("response") || recorder.has("chunk"));
    EXPECT_TRUE(recorder.has("moreData"));
    auto logged = server.requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].headers, header);
    EXPECT_EQ(logged[0].body, body);
}

TEST_F(SimHttpStackTest, SmallPostWithLengthNeedsNoMoreData)
{
    std::string header = hostHeader() + "Accept: */*\r\nContent-Length: 5\r\nContent-Type: text/plain\r\n";
    ASSERT_GT(stack.sendRequest(server.url("/echo").c_str(), KRT_HTTP_METHOD_POST, header.c_str(),
                  reinterpret_cast<const uint8_t*>("hello"), 5, -1, 0, &callbacks, &recorder),
        0);
    run();
    EXPECT_FALSE(recorder.has("moreData"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, "hello");
    EXPECT_EQ(server.requests()[0].headers, header);
}

TEST_F(SimHttpStackTest, ChunkedResponseComesAsHeaderChunksAndEnd)
{
    ASSERT_GT(get("/chunked?size=5000&chunks=5&gap=20"), 0);
    run();
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.front().kind, "response");
    EXPECT_TRUE(recorder.events.front().data.empty());
    EXPECT_EQ(recorder.events.back().kind, "chunk");
    EXPECT_EQ(recorder.events.back().value, 0);
    EXPECT_EQ(recorder.body().size(), 5000u);
}

TEST_F(SimHttpStackTest, BodiesCutShortAbort)
{
    for (const char* path : { "/truncated?size=1000&sent=300", "/chunked?size=4000&chunks=4&cut=1" }) {
        recorder.events.clear();
        ASSERT_GT(get(path), 0);
        run();
        ASSERT_FALSE(recorder.events.empty()) << path;
        EXPECT_EQ(recorder.events.back().kind, "abort") << path;
        EXPECT_EQ(recorder.events.back().value, KRT_HTTP_ERROR_PARTIAL) << path;
        for (auto& e : recorder.events)
            EXPECT_FALSE(e.kind == "chunk" && e.value == 0) << path;
        if (std::string(path).find("truncated") != std::string::npos) {
            EXPECT_FALSE(recorder.has("response"));
        }
    }
}

TEST_F(SimHttpStackTest, TransactionLimitAndRefusedConnection)
{
    stack.setTransactionLimit(1);
    ASSERT_GT(get("/slow?delay=200"), 0);
    EXPECT_EQ(get("/text"), -1);
    EXPECT_EQ(lastError, KRT_HTTP_ERROR_NO_RESOURCE);
    run();
    stack.setTransactionLimit(4);
    recorder.events.clear();
    int port = server.port();
    server.stop();
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/text";
    ASSERT_GT(stack.sendRequest(url.c_str(), KRT_HTTP_METHOD_GET, "", nullptr, 0, -1, 0, &callbacks, &recorder), 0);
    run();
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].value, KRT_HTTP_ERROR_CONNECT);
    EXPECT_EQ(stack.sendRequest("ftp://127.0.0.1/x", KRT_HTTP_METHOD_GET, "", nullptr, 0, -1, 0, &callbacks, &recorder), -1);
    EXPECT_EQ(lastError, KRT_HTTP_ERROR_BAD_URL);
}

TEST_F(SimHttpStackTest, PausedTransactionHoldsItsChunks)
{
    int32_t tr = get("/chunked?size=3000&chunks=3&gap=10");
    recorder.onEvent = [&](const Recorder::Event& e) {
        if (e.kind == "response")
            stack.pauseRequest(tr, 17);
    };
    run(800);
    EXPECT_EQ(recorder.events.size(), 1u);
    recorder.onEvent = nullptr;
    EXPECT_EQ(stack.resumeRequest(tr, 16), 1);
    run();
    EXPECT_EQ(recorder.body().size(), 3000u);
    EXPECT_EQ(recorder.events.back().value, 0);
}

TEST_F(SimHttpStackTest, ProfileProxyGetsTheAbsoluteUrl)
{
    SimHttpStack proxied { SimHttpStack::Hooks { [this](KrtHandle protocol, KrtConnectionProfile& profile) {
                                                    if (protocol != 7)
                                                        return false;
                                                    std::string proxy = "127.0.0.1:" + std::to_string(server.port());
                                                    strcpy(profile.proxyAddress, proxy.c_str());
                                                    return true;
                                                },
        nullptr } };
    ASSERT_GT(proxied.sendRequest("http://origin.invalid/text?size=10", KRT_HTTP_METHOD_GET, "Host: origin.invalid\r\n",
                  nullptr, 0, 7, 0, &callbacks, &recorder),
        0);
    proxied.runFor(5000);
    auto logged = server.requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].target, "http://origin.invalid/text?size=10");
    EXPECT_EQ(recorder.body().size(), 10u);
}

TEST(SimHttpsStack, SelfSignedCertificateIsAskedAndBothAnswersWork)
{
    LoopbackServer server(LoopbackServer::Options { true });
    ASSERT_TRUE(server.start()) << server.error();
    SimHttpStack stack;
    for (bool accept : { false, true }) {
        Recorder recorder;
        KrtHttpCallbacks callbacks = Recorder::callbacks();
        int32_t tr = -1;
        recorder.onEvent = [&](const Recorder::Event& e) {
            if (e.kind != "notify")
                return;
            if (accept)
                stack.resumeRequest(tr, KRT_HTTP_CERT_ACCEPT);
            else
                stack.pauseRequest(tr, KRT_HTTP_CERT_REJECT);
        };
        std::string header = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
        tr = stack.sendRequest(server.url("/text?size=42").c_str(), KRT_HTTP_METHOD_GET, header.c_str(), nullptr, 0, -1,
            0, &callbacks, &recorder);
        ASSERT_GT(tr, 0);
        stack.runFor(8000);
        const Recorder::Event* notify = recorder.first("notify");
        ASSERT_NE(notify, nullptr);
        EXPECT_EQ(notify->value, KRT_SSL_UNKNOWN_CA);
        EXPECT_NE(notify->text.find("BEGIN CERTIFICATE"), std::string::npos);
        if (accept) {
            ASSERT_TRUE(recorder.has("response"));
            EXPECT_EQ(recorder.first("response")->data.size(), 42u);
            // The certificate of the secure response comes first, the accepted one.
            ASSERT_GE(recorder.events.size(), 3u);
            EXPECT_EQ(recorder.events[1].kind, "notify");
            EXPECT_EQ(recorder.events[1].value, KRT_HTTP_NOTIFY_CERT_INFO * 1000);
            EXPECT_EQ(recorder.events[1].text, "CN=127.0.0.1");
        } else {
            ASSERT_TRUE(recorder.has("abort"));
            EXPECT_EQ(recorder.first("abort")->value, KRT_HTTP_ERROR_SSL_REJECTED);
            EXPECT_FALSE(recorder.has("response"));
        }
        EXPECT_TRUE(recorder.closed);
    }
}

} // namespace

namespace {

TEST(SimHttpsStack, ServerAskingForAClientCertificate)
{
    LoopbackServer server(LoopbackServer::Options { true, true });
    ASSERT_TRUE(server.start()) << server.error();
    SimHttpStack stack;
    stack.addClientCertificate(7, server.certificateFile(), server.keyFile());
    for (int32_t certificate : { -1, 7 }) {
        Recorder recorder;
        KrtHttpCallbacks callbacks = Recorder::callbacks();
        int32_t tr = -1;
        recorder.onEvent = [&](const Recorder::Event& e) {
            if (e.kind == "notify")
                stack.resumeRequest(tr, KRT_HTTP_CERT_ACCEPT);
        };
        std::string header = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
        tr = stack.sendRequest(server.url("/text?size=5").c_str(), KRT_HTTP_METHOD_GET, header.c_str(), nullptr, 0, -1, 0,
            &callbacks, &recorder);
        if (certificate >= 0)
            stack.setClientCertificate(tr, certificate);
        EXPECT_EQ(stack.clientCertificateOf(tr), certificate);
        stack.runFor(8000);
        if (certificate < 0) {
            ASSERT_TRUE(recorder.has("abort"));
            EXPECT_EQ(recorder.first("abort")->value, KRT_HTTP_ERROR_SSL_NO_CERT);
        } else {
            ASSERT_TRUE(recorder.has("response"));
            EXPECT_EQ(recorder.first("response")->data.size(), 5u);
        }
    }
}

} // namespace
