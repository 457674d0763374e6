/*
 * Gives control tests a simulated network and a loop they can step by hand. SetUp installs a
 * factory that gives each frame a bridge to the one test network, page() fills that network with
 * answers, and create() makes controls through the exported entry and lists them. Waiting works by
 * running pump() over and over until a condition holds, with the host's recorded lines as the
 * usual sign of progress. TearDown takes things apart in a fixed order: controls first, then the
 * memory manager's heap, and the network last.
 */
#include "tests/control/support/ControlFixture.h"

#include "control/WebControlModule.h"
#include "control/WebControlOOMNotifier.h"
#include "control/WebFrame.h"
#include "memory/Allocator.h"
#include "tests/support/RunUntil.h"

#include <algorithm>

namespace controltest {

// Static because the bridge factory is a plain function and the bridges it makes hold no pointer
// to the test.
EngineTest::TestNetwork* ControlTest::s_network = nullptr;

namespace {

    // Each frame's bridge: the test network shared by every frame of the test.
    class ForwardingBridge : public WebCore::FrameBridge {
    public:
        // Without a current test network the frame gets no handle, so a bridge never reaches a
        // network that TearDown has released.
        PassRefPtr<WebCore::ResourceHandle> createResourceHandle(const WebCore::ResourceRequest& request, WebCore::ResourceHandleClient* client, WebCore::Frame* frame, bool defers, bool sniff) override
        {
            return ControlTest::s_network ? ControlTest::s_network->createResourceHandle(request, client, frame, defers, sniff) : nullptr;
        }
    };

    WebCore::FrameBridge* makeBridge(WebControl::WebFrame*) { return new ForwardingBridge; }

} // namespace

void ControlTest::SetUp()
{
    qvbtest::PlatformTest::SetUp();
    m_network = std::make_unique<EngineTest::TestNetwork>();
    s_network = m_network.get();
    // The factory has to be set before a test makes its first control, so that the control's
    // frames get the forwarding bridge.
    WebControl::WebFrame::setBridgeFactory(makeBridge);
}

void ControlTest::TearDown()
{
    // The network's records were made in the controls' instances, which go with the controls.
    m_network->requests.clear();
    // destroy() takes the control out of the list, which is what ends this loop.
    while (!m_controls.empty())
        destroy(m_controls.back());
    WebControl::WebFrame::setBridgeFactory(nullptr);
    // The memory manager outlives its controls; each test's platform heap goes with the test.
    WMM::Allocator::destroy();
    WebControlReleaseMemoryClients();
    // Cleared before the network is freed, so the bridges' null check holds.
    s_network = nullptr;
    m_network.reset();
    qvbtest::PlatformTest::TearDown();
}

WebControl::IControl* ControlTest::create(const char* kind)
{
    void* out = nullptr;
    // Only the result 1 counts as success; out is not read otherwise.
    if (CreateIControl(kind, 1, 0, 0, 240, 320, &out, 1, nullptr, nullptr) != 1)
        return nullptr;
    auto* control = static_cast<WebControl::IControl*>(out);
    m_controls.push_back(control);
    return control;
}

void ControlTest::destroy(WebControl::IControl* control)
{
    // Taken off the list first, so TearDown does not destroy the same control a second time.
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
    DestroyIControl(control, 0);
}

void ControlTest::pump()
{
    // The loop runs first so that the requests it raises are there to be served. The short second
    // run lets the work that the answers start go on.
    session().platform().windowManager().runFor(10);
    m_network->serveAll();
    session().platform().windowManager().runFor(1);
}

bool ControlTest::engineTimerArmed()
{
    krtsim::WindowManager& windowManager = session().platform().windowManager();
    return windowManager.timerRunning(windowManager.timerByName("WebKitSharedTimer"));
}

bool ControlTest::runUntil(const std::function<bool()>& condition, uint64_t maxMilliseconds)
{
    return qvbtest::runUntil(session(), condition, maxMilliseconds, [this] { pump(); });
}

bool ControlTest::loadAndWait(WebControl::IControl* control, qvbtest::RecordingListener& host, const std::string& url)
{
    // Comparing with the count from before the load lets one host serve several loads: with two
    // finishes already recorded, only a third ends the wait.
    size_t before = host.linesOf("notify 4").size();
    control->loadURL(url.c_str());
    return runUntil([&] { return host.linesOf("notify 4").size() > before; });
}

void ControlTest::page(const std::string& url, const std::string& body, const std::string& mimeType)
{
    EngineTest::Fixture fixture;
    fixture.body = body;
    fixture.mimeType = mimeType;
    // A second call for the same address replaces the earlier answer.
    m_network->fixtures[url] = fixture;
}

} // namespace controltest
