/*
 * Drives the engine's loader with canned answers instead of a real network. A request from the
 * loader becomes a queued TestResourceHandle; serving it replays the matching fixture through the
 * handle's client, whose callbacks may queue further requests. TestFrameLoaderClient logs what the
 * loader reports and answers its policy questions, with parent and child frames writing to the
 * same log. TestPage ties these together and alternates due timers with pending transfers until
 * both run out or its round limit is reached.
 */
#include "tests/engine/support/TestLoader.h"

#include "engine/dom/Document.h"
#include "engine/loader/DocumentLoader.h"
#include "engine/loader/ProgressTracker.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/platform/network/ResourceError.h"

using namespace WebCore;

namespace EngineTest {

TestResourceHandle::TestResourceHandle(TestNetwork* network, const ResourceRequest& request, ResourceHandleClient* client)
    : ResourceHandle(request, client)
    , m_network(network)
{
}

// Only sets the flag: serve() tests it between callbacks and stops without telling the client, and
// TestNetwork::serveAll() drops a cancelled transfer unserved.
void TestResourceHandle::cancel() { m_cancelled = true; }

void TestResourceHandle::serve(size_t pieceSize)
{
    // Client callbacks may release other references to this handle, so one is held until the
    // function returns.
    RefPtr<TestResourceHandle> protect(this);
    ResourceRequest request = this->request();
    // The bound ends a cycle of fixtures that redirect to each other.
    for (int hops = 0; hops < 20; ++hops) {
        // This test is repeated between callbacks because a callback may cancel the transfer or
        // detach the client.
        if (m_cancelled || !client())
            return;
        std::string url = request.url().string().utf8String();
        auto it = m_network->fixtures.find(url);
        if (it == m_network->fixtures.end()) {
            client()->didFail(this, ResourceError("test", 404, request.url().string(), "no fixture"));
            return;
        }
        const Fixture& fixture = it->second;
        if (!fixture.redirectTo.empty()) {
            ResourceResponse redirect(request.url(), "text/html", 0, String(), String());
            redirect.setHTTPStatusCode(302);
            ResourceRequest next = request;
            // A relative target is resolved against the redirecting address: "b.html" reached from
            // "/dir/a.html" becomes "/dir/b.html". The address is logged and followed as it stands
            // after willSendRequest().
            next.setURL(KURL(request.url(), String::fromUTF8(fixture.redirectTo.c_str())));
            client()->willSendRequest(this, next, redirect);
            m_network->requested.push_back("REDIRECT " + next.url().string().utf8String());
            request = next;
            continue;
        }
        ResourceResponse response(request.url(), fixture.mimeType.c_str(), fixture.body.size(), fixture.charset.c_str(), String());
        response.setHTTPStatusCode(fixture.status);
        for (const auto& header : fixture.headers)
            response.setHTTPHeaderField(header.first.c_str(), header.second.c_str());
        client()->didReceiveResponse(this, response);
        // A pieceSize of 0 makes the whole body one piece. With a body of 5 bytes and a pieceSize
        // of 2 the pieces are 2, 2 and 1 bytes; an empty body sends no data and goes on to
        // didFinishLoading().
        size_t step = pieceSize ? pieceSize : std::max<size_t>(fixture.body.size(), 1);
        for (size_t i = 0; i < fixture.body.size(); i += step) {
            if (m_cancelled || !client())
                return;
            int n = static_cast<int>(std::min(step, fixture.body.size() - i));
            client()->didReceiveData(this, fixture.body.data() + i, n, n);
        }
        if (m_cancelled || !client())
            return;
        client()->didFinishLoading(this);
        return;
    }
}

// Nothing reaches the client from here; the handle waits in pending until serveAll(). A refused
// request returns null and is not recorded.
PassRefPtr<ResourceHandle> TestNetwork::createResourceHandle(const ResourceRequest& request, ResourceHandleClient* client, Frame*, bool, bool)
{
    if (refuse)
        return nullptr;
    requested.push_back(request.httpMethod().utf8String() + " " + request.url().string().utf8String());
    requests.push_back(request);
    RefPtr<TestResourceHandle> handle = adoptRef(new TestResourceHandle(this, request, client));
    pending.push_back(handle);
    return handle.release();
}

String TestNetwork::cookies(const KURL& url)
{
    auto it = cookieJar.find(url.host().utf8String());
    return it == cookieJar.end() ? String("") : String::fromUTF8(it->second.c_str());
}

// Cookies are kept by host alone, so paths and ports share them, and a new value replaces the
// host's whole string instead of being merged.
void TestNetwork::setCookies(const KURL& url, const KURL&, const String& value) { cookieJar[url.host().utf8String()] = value.utf8String(); }

int TestNetwork::serveAll(size_t pieceSize)
{
    int served = 0;
    while (!pending.empty()) {
        // Taken off the queue before it is served, because callbacks may append to pending. Those
        // new transfers are served in this same call: if A starts C while a cancelled B waits, A
        // and C are served and the result is 2.
        RefPtr<TestResourceHandle> handle = pending.front();
        pending.erase(pending.begin());
        if (handle->cancelled())
            continue;
        handle->serve(pieceSize);
        ++served;
    }
    return served;
}

bool TestNetwork::wasRequested(const std::string& url) const
{
    for (const std::string& line : requested) {
        // Matches the end of the line, so the method need not be given and "a.html" finds "GET"
        // and "REDIRECT" lines alike.
        if (line.size() >= url.size() && line.compare(line.size() - url.size(), url.size(), url) == 0)
            return true;
    }
    return false;
}

// Calls back into the frame's loader at once, except for Defer, which keeps the function for
// answer(). There is one slot, so a second deferred question replaces the first.
static void decide(TestFrameLoaderClient* client, TestFrameLoaderClient::PolicyMode mode, FramePolicyFunction function)
{
    switch (mode) {
    case TestFrameLoaderClient::Use:
        (client->frame->loader()->*function)(PolicyUse);
        return;
    case TestFrameLoaderClient::Ignore:
        (client->frame->loader()->*function)(PolicyIgnore);
        return;
    case TestFrameLoaderClient::Download:
        (client->frame->loader()->*function)(PolicyDownload);
        return;
    case TestFrameLoaderClient::Defer:
        client->deferredFunction = function;
        return;
    }
}

void TestFrameLoaderClient::answer(PolicyAction action)
{
    FramePolicyFunction function = deferredFunction;
    // Cleared before the call, since the loader may ask and defer a new question during it, which
    // clearing afterwards would lose.
    deferredFunction = nullptr;
    if (function)
        (frame->loader()->*function)(action);
}

void TestFrameLoaderClient::dispatchDecidePolicyForMIMEType(FramePolicyFunction function, const String& MIMEType, const ResourceRequest&)
{
    log("policy-mime " + MIMEType.utf8String());
    decide(this, contentPolicy, function);
}

void TestFrameLoaderClient::dispatchDecidePolicyForNewWindowAction(FramePolicyFunction function, const NavigationAction&, const ResourceRequest& request, const String& frameName)
{
    log("policy-new-window " + request.url().string().utf8String() + " " + frameName.utf8String());
    navigationRequests.push_back(request);
    decide(this, newWindowPolicy, function);
}

void TestFrameLoaderClient::dispatchDecidePolicyForNavigationAction(FramePolicyFunction function, const NavigationAction& action, const ResourceRequest& request)
{
    log("policy-navigation " + request.url().string().utf8String());
    navigationRequests.push_back(request);
    navigationTypes.push_back(action.type());
    decide(this, navigationPolicy, function);
}

PassRefPtr<DocumentLoader> TestFrameLoaderClient::createDocumentLoader(const ResourceRequest& request, const SubstituteData& data) { return DocumentLoader::create(request, data); }

PassRefPtr<Frame> TestFrameLoaderClient::createFrame(const KURL& url, const String& name, HTMLFrameOwnerElement* ownerElement, const String& referrer, bool, int, int)
{
    log("create-frame " + name.utf8String() + " " + url.string().utf8String());
    auto child = std::make_unique<TestFrameLoaderClient>(m_log, m_network, name.isEmpty() ? std::string("child") : name.utf8String());
    TestFrameLoaderClient* childClient = child.get();
    // The parent's client owns the child's client, which must outlive the child frame's use of it.
    childClients.push_back(std::move(child));
    childClient->makeChildBridge = makeChildBridge;
    RefPtr<Frame> childFrame = Frame::create(frame->page(), ownerElement, childClient, makeChildBridge ? makeChildBridge() : &m_network);
    // Set before the load below, because the policy answers reach the loader through this pointer.
    childClient->frame = childFrame.get();
    childFrame->tree()->setName(name);
    frame->tree()->appendChild(childFrame);
    frame->loader()->loadURLIntoChildFrame(url, referrer, childFrame.get());
    return childFrame.release();
}

void TestFrameLoaderClient::download(ResourceHandle*, const ResourceRequest& request, const ResourceRequest&, const ResourceResponse&)
{
    ++downloads;
    log("download " + request.url().string().utf8String());
}

void TestFrameLoaderClient::postProgressEstimateChangedNotification()
{
    // Without a frame or a page there is no progress tracker to read, so the notification is
    // skipped.
    if (frame && frame->page())
        progressValues.push_back(frame->page()->progress()->estimatedProgress());
}

TestPage::TestPage()
    : mainClient(log, network)
{
    // One object serves as all five page clients.
    page = new Page(&clients, &clients, &clients, &clients, &clients);
    RefPtr<Frame> frame = Frame::create(page, nullptr, &mainClient, &network);
    mainFrame = frame.get();
    mainClient.frame = mainFrame;
}

// Deleted in the destructor's body, while the clients, log, network and timer it may still call
// are alive; members are destroyed only afterwards.
TestPage::~TestPage() { delete page; }

void TestPage::load(const std::string& url) { mainFrame->loader()->load(ResourceRequest(KURL(String::fromUTF8(url.c_str())))); }

void TestPage::serveAll(size_t pieceSize)
{
    // Timers run first because they may start requests. The loop stops once a round serves nothing
    // and leaves no timer armed; the limit ends it for a timer that keeps re-arming. Each runDue()
    // moves the clock 1 ms, so a timer set much beyond 50 ms does not fire here.
    for (int round = 0; round < 50; ++round) {
        timer.runDue();
        if (!network.serveAll(pieceSize) && !timer.armed())
            break;
    }
    timer.runDue();
}

void TestPage::loadAndServe(const std::string& url, size_t pieceSize)
{
    load(url);
    serveAll(pieceSize);
}

Document* TestPage::document() const { return mainFrame->document(); }

std::vector<std::string> TestPage::logFor(const std::string& prefix) const
{
    std::vector<std::string> lines;
    for (const std::string& line : log) {
        // Lines start with the client's name, so "main: " selects the main frame's lines and
        // "main: commit" its commits.
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    }
    return lines;
}

} // namespace EngineTest
