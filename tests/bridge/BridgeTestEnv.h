// A page whose frames load through their own WebKitBridge, the real request manager and the
// loopback server, on the simulated platform with a virtual clock shared by the platform loop
// and the engine's timers.
#pragma once

#include "network/Bridge/BridgeControl.h"
#include "network/Bridge/WebKitBridge.h"
#include "tests/engine/support/TestLoader.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PlatformFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct QVBCookieContext;

namespace bridgetest {

// The owning control: one request-manager client with a cookie store, and the URLs offered
// to the host.
class TestControl : public WebCore::BridgeControl {
public:
    int32_t requestManagerClient() const override { return client; }
    int checkURL(const char* url) override
    {
        offered.push_back(url);
        return hostAnswer;
    }
    void resetPostDataProgress() override { progress.clear(), ++progressResets; }
    void reportPostDataProgress(int32_t, int32_t, int32_t posted, int32_t total) override { progress.emplace_back(posted, total); }

    int32_t client { -1 };
    int hostAnswer { 0 };
    std::vector<std::string> offered;
    int progressResets { 0 };
    std::vector<std::pair<int32_t, int32_t>> progress;
};

// The main frame's loader client, keeping the errors the loads ended with.
class RecordingClient : public EngineTest::TestFrameLoaderClient {
public:
    using TestFrameLoaderClient::TestFrameLoaderClient;
    void dispatchDidFailProvisionalLoad(const WebCore::ResourceError& error) override
    {
        errors.push_back(error.errorCode());
        TestFrameLoaderClient::dispatchDidFailProvisionalLoad(error);
    }
    void dispatchDidFailLoad(const WebCore::ResourceError& error) override
    {
        errors.push_back(error.errorCode());
        TestFrameLoaderClient::dispatchDidFailLoad(error);
    }
    void dispatchDidFailLoading(WebCore::DocumentLoader*, unsigned long, const WebCore::ResourceError& error) override { resourceErrors.push_back(error.errorCode()); }
    std::vector<int> errors;
    std::vector<int> resourceErrors;
};

class BridgeEnv {
public:
    BridgeEnv();
    ~BridgeEnv();
    bool ready() const { return control.client >= 0 && server().running(); }

    static qvbtest::LoopbackServer& server();
    static std::string url(const std::string& path) { return server().url(path); }
    // The server log entries whose target is path (query included).
    static size_t fetchCount(const std::string& target);

    void load(const std::string& url);
    void load(const WebCore::ResourceRequest&);
    // Runs the platform loop and the engine timers until the condition holds; false on time-out.
    bool runUntil(const std::function<bool()>& condition, int maxMilliseconds = 20000);
    // Runs until the main frame's load has ended (finish or failure).
    bool runUntilLoaded(int maxMilliseconds = 20000);
    void runFor(int milliseconds);
    WebCore::Document* document() const;
    // Writes a file into the platform's sandbox at platform path path.
    void writeFile(const std::string& path, const std::string& contents);

    std::unique_ptr<qvbtest::ModuleSession> session;
    TestControl control;
    QVBCookieContext* cookies { nullptr };
    EngineTest::TestNetwork unused;
    std::vector<std::string> log;
    EngineTest::TestPageClients clients;
    RecordingClient mainClient;
    std::vector<std::unique_ptr<WebCore::WebKitBridge>> bridges;
    WebCore::Page* page { nullptr };
    WebCore::Frame* mainFrame { nullptr };
};

} // namespace bridgetest
