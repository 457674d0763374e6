/*
 * Runs one browser control against the shared loopback server and lets tests ask what the server
 * was sent. SetUp follows a fixed order: the base fixture, the default bridge, the connection
 * account, the beforeControl hook and then the control with its group and listeners. A derived
 * test steps in through beforeControl and hostListener. load() waits on the listener's lines,
 * while requested() and requestedTargets() read the server's log.
 */
#include "tests/control/support/LoopbackFixture.h"

#include "control/WebControlModule.h"
#include "control/WebFrame.h"
#include "engine/dom/Document.h"
#include "engine/page/Frame.h"
#include "sim/SimConnections.h"
#include "sim/SimNetworkGroups.h"

using namespace WebControl;

namespace controltest {

static const int32_t kAccount = 1;

void LoopbackControlTest::SetUp()
{
    ControlTest::SetUp();
    WebFrame::setBridgeFactory(nullptr);
    // Checked first because server() dereferences this pointer.
    ASSERT_NE(qvbtest::sharedLoopbackServer(), nullptr);
    if (auto* services = krtsim::NetworkServices::of(platform())) {
        services->connections->setAccount(kAccount, krtsim::SimConnections::httpProfile(0));
        services->connections->setConnectDelay(5);
    }
    // The last point at which a test can prepare the platform before the control exists.
    beforeControl();
    control = create();
    ASSERT_NE(control, nullptr);
    group = CreateRmLoadGroup("Browser");
    control->setLoadGroup(group);
    control->setNetworkInfo(kAccount);
    // Asked for through the virtual method, so a derived test's own host gets both listener roles
    // and load() counts the lines of that same host.
    control->setControlListener(&hostListener());
    control->setPolicyListener(&hostListener());
}

void LoopbackControlTest::TearDown()
{
    // Null when an assertion ended SetUp early, since TearDown still runs then.
    if (control)
        destroy(control);
    DestroyRmLoadGroup(group);
    ControlTest::TearDown();
}

bool LoopbackControlTest::load(const std::string& url)
{
    size_t before = hostListener().linesOf("notify 4").size();
    control->loadURL(url.c_str());
    // Waits for up to 20000 instead of the default 5000 milliseconds.
    return runUntil([&] { return hostListener().linesOf("notify 4").size() > before; }, 20000);
}

bool LoopbackControlTest::requested(const std::string& path)
{
    for (const std::string& target : requestedTargets()) {
        // The whole target has to match, so a path with a query is found only when the query is
        // given too.
        if (target == path)
            return true;
    }
    return false;
}

std::string LoopbackControlTest::documentURL() const
{
    // Either the frame or its document may be missing; both cases give an empty address.
    WebCore::Frame* frame = impl(control)->mainFrame();
    WebCore::Document* document = frame ? frame->document() : nullptr;
    return document ? document->url().string().utf8String() : std::string();
}

std::vector<std::string> LoopbackControlTest::requestedTargets()
{
    std::vector<std::string> targets;
    // Copies the targets in the order of the log. Nothing is cleared here, so requests logged
    // earlier are listed too.
    for (const qvbtest::LoggedRequest& request : server().requests())
        targets.push_back(request.target);
    return targets;
}

} // namespace controltest
