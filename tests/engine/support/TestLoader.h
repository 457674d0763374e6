#pragma once

#include "engine/loader/FrameLoader.h"
#include "engine/loader/FrameLoaderClient.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/ContextMenuClient.h"
#include "engine/page/DragClient.h"
#include "engine/page/EditorClient.h"
#include "engine/page/FrameBridge.h"
#include "engine/page/InspectorClient.h"
#include "engine/platform/network/ResourceHandle.h"
#include "engine/platform/network/ResourceHandleClient.h"
#include "engine/platform/network/ResourceResponse.h"
#include "tests/engine/support/PortSharedTimer.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace WebCore {
class Document;
class Frame;
class Page;
} // namespace WebCore

namespace EngineTest {

// What the test network answers for one address.
struct Fixture {
    std::string mimeType { "text/html" };
    std::string body {};
    std::string charset {};
    int status { 200 };
    std::string redirectTo {}; // answered with a redirect when set
    std::map<std::string, std::string> headers {};
};

class TestNetwork;

// A transfer served by the test network when the test says so.
class TestResourceHandle : public WebCore::ResourceHandle {
public:
    TestResourceHandle(TestNetwork*, const WebCore::ResourceRequest&, WebCore::ResourceHandleClient*);
    void cancel() override;
    bool cancelled() const { return m_cancelled; }
    // Runs the transfer to its end, data in pieces of pieceSize bytes (0: all at once).
    void serve(size_t pieceSize);

private:
    TestNetwork* m_network;
    bool m_cancelled { false };
};

// Fixtures by address, the requests made, and the transfers not yet served.
class TestNetwork : public WebCore::FrameBridge {
public:
    std::map<std::string, Fixture> fixtures;
    std::vector<std::string> requested; // "METHOD url" in order
    std::vector<WebCore::ResourceRequest> requests;
    std::vector<RefPtr<TestResourceHandle>> pending;
    std::map<std::string, std::string> cookieJar;
    bool refuse { false }; // no transfer can start

    PassRefPtr<WebCore::ResourceHandle> createResourceHandle(const WebCore::ResourceRequest&, WebCore::ResourceHandleClient*, WebCore::Frame*, bool, bool) override;
    WebCore::String cookies(const WebCore::KURL& url) override;
    void setCookies(const WebCore::KURL& url, const WebCore::KURL&, const WebCore::String& value) override;

    // Serves pending transfers (and those they start) until none is left; answers how many.
    int serveAll(size_t pieceSize = 0);
    bool wasRequested(const std::string& url) const;
};

// Records what the loader tells it, in order, into a log shared by the page's frames.
class TestFrameLoaderClient : public WebCore::FrameLoaderClient {
public:
    enum PolicyMode { Use,
        Defer,
        Ignore,
        Download };

    TestFrameLoaderClient(std::vector<std::string>& log, TestNetwork& network, const std::string& name = "main")
        : m_log(log)
        , m_network(network)
        , m_name(name)
    {
    }

    WebCore::Frame* frame { nullptr };
    PolicyMode navigationPolicy { Use };
    PolicyMode contentPolicy { Use };
    PolicyMode newWindowPolicy { Ignore };
    WebCore::FramePolicyFunction deferredFunction { nullptr };
    std::vector<WebCore::ResourceRequest> navigationRequests;
    std::vector<WebCore::NavigationType> navigationTypes;
    std::vector<std::unique_ptr<TestFrameLoaderClient>> childClients;
    // The bridge of each child frame; the test network when unset. Children inherit it.
    std::function<WebCore::FrameBridge*()> makeChildBridge;
    int downloads { 0 };

    // Answers a deferred policy question.
    void answer(WebCore::PolicyAction);

    void frameLoaderDestroyed() override { log("destroyed"); }
    void dispatchDecidePolicyForMIMEType(WebCore::FramePolicyFunction, const WebCore::String& MIMEType, const WebCore::ResourceRequest&) override;
    void dispatchDecidePolicyForNewWindowAction(WebCore::FramePolicyFunction, const WebCore::NavigationAction&, const WebCore::ResourceRequest&, const WebCore::String& frameName) override;
    void dispatchDecidePolicyForNavigationAction(WebCore::FramePolicyFunction, const WebCore::NavigationAction&, const WebCore::ResourceRequest&) override;
    void dispatchUnableToImplementPolicy(const WebCore::ResourceError& error) override { log("unable " + error.failingURL().utf8String()); }
    PassRefPtr<WebCore::DocumentLoader> createDocumentLoader(const WebCore::ResourceRequest&, const WebCore::SubstituteData&) override;
    PassRefPtr<WebCore::Frame> createFrame(const WebCore::KURL&, const WebCore::String& name, WebCore::HTMLFrameOwnerElement*, const WebCore::String& referrer, bool, int, int) override;
    void download(WebCore::ResourceHandle*, const WebCore::ResourceRequest&, const WebCore::ResourceRequest&, const WebCore::ResourceResponse&) override;

    void dispatchDidStartProvisionalLoad() override { log("start"); }
    void dispatchDidReceiveServerRedirectForProvisionalLoad() override { log("redirect"); }
    void dispatchWillPerformClientRedirect(const WebCore::KURL& url, double delay, double) override { log("client-redirect " + url.string().utf8String() + " " + std::to_string(static_cast<int>(delay))); }
    void dispatchDidChangeLocationWithinPage() override { log("same-page"); }
    void dispatchDidReceiveTitle(const WebCore::String& title) override { log("title " + title.utf8String()); }
    void dispatchDidCommitLoad() override { log("commit"); }
    void dispatchDidFailProvisionalLoad(const WebCore::ResourceError& error) override { log("fail-provisional " + error.failingURL().utf8String()); }
    void dispatchDidFailLoad(const WebCore::ResourceError&) override { log("fail"); }
    void dispatchDidFinishDocumentLoad() override { log("parsed"); }
    void dispatchDidFinishLoad() override { log("finish"); }
    bool allowsShadowDocument() const override { return allowShadow; }
    bool allowShadow { false };
    void postProgressStartedNotification() override { log("progress-start"); }
    void postProgressEstimateChangedNotification() override;
    void postProgressFinishedNotification() override { log("progress-finish"); }
    void dispatchWillSendRequest(WebCore::DocumentLoader*, unsigned long, WebCore::ResourceRequest&, const WebCore::ResourceResponse&) override { ++requestsSeen; }

    int requestsSeen { 0 };
    std::vector<double> progressValues;

private:
    void log(const std::string& line) { m_log.push_back(m_name + ": " + line); }

    std::vector<std::string>& m_log;
    TestNetwork& m_network;
    std::string m_name;
};

// Page clients that record their destruction.
struct TestPageClients : WebCore::ChromeClient, WebCore::EditorClient, WebCore::ContextMenuClient, WebCore::DragClient, WebCore::InspectorClient {
    std::vector<std::string> destroyed;
    void chromeDestroyed() override { destroyed.push_back("chrome"); }
    void pageDestroyed() override { destroyed.push_back("editor"); }
    void contextMenuDestroyed() override { destroyed.push_back("context-menu"); }
    void dragControllerDestroyed() override { destroyed.push_back("drag"); }
    void inspectorDestroyed() override { destroyed.push_back("inspector"); }
    // The rectangles views asked the control to repaint.
    std::vector<WebCore::IntRect> exposed;
    void postExposeEvent(const WebCore::IntRect& rect) override { exposed.push_back(rect); }
    // The rectangles views asked the chrome to repaint.
    std::vector<WebCore::IntRect> repainted;
    void repaint(const WebCore::IntRect& rect, bool, bool, bool) override { repainted.push_back(rect); }
    bool widget { false };
    bool isWidget() const override { return widget; }
    uint8_t kind { 0 };
    int32_t width { 0 };
    float zoom { 1 };
    uint8_t controlType() const override { return kind; }
    int32_t controlWidth() const override { return width; }
    float getZoomFactor() override { return zoom; }
    int backingStoreRefits { 0 };
    void relayoutBackingStore() override { ++backingStoreRefits; }
    // The numbers the host was asked about, and its answer.
    std::vector<std::string> smartLinksConfirmed;
    int32_t smartLinkAnswer { 1 };
    int32_t confirmSmartLink(int32_t type, intptr_t linkText) override
    {
        smartLinksConfirmed.push_back(std::to_string(type) + " " + reinterpret_cast<const char*>(linkText));
        return smartLinkAnswer;
    }
};

// A page with a main frame on the test network and a virtual clock.
class TestPage {
public:
    TestPage();
    ~TestPage();

    void load(const std::string& url);
    // Loads and serves everything, running due timers in between.
    void loadAndServe(const std::string& url, size_t pieceSize = 0);
    void serveAll(size_t pieceSize = 0);
    WebCore::Document* document() const;
    std::vector<std::string> logFor(const std::string& prefix) const;

    PortSharedTimer timer;
    TestNetwork network;
    std::vector<std::string> log;
    TestPageClients clients;
    TestFrameLoaderClient mainClient;
    WebCore::Page* page;
    WebCore::Frame* mainFrame;
};

} // namespace EngineTest
