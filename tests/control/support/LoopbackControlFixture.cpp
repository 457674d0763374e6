/*
 * Sets up a browser control that loads from the shared loopback server, and lets a test replace
 * that control while it runs. SetUp drops the forwarding bridge of the base fixture, gives the
 * simulated connections an account and makes the load group; makeControl then ties each control to
 * that group, account and host. The group outlives the controls made in it, so TearDown destroys
 * the control first. The file helpers map platform paths to real ones below the platform's root.
 */
#include "tests/control/support/LoopbackControlFixture.h"

#include "control/WebControlModule.h"
#include "control/WebFrame.h"
#include "sim/Platform.h"
#include "sim/SimConnections.h"
#include "sim/SimNetworkGroups.h"

#include <fstream>
#include <sstream>

using namespace WebControl;

namespace controltest {

static const int32_t kAccount = 1;

// The middle argument is left out of the line, so tests can compare only the depth and the
// finished value.
void LoopbackHost::automationEvent(int32_t depth, int32_t, int32_t finished)
{
    lines.push_back("automationEvent " + std::to_string(depth) + " " + std::to_string(finished));
}

void LoopbackControlTest::SetUp()
{
    ControlTest::SetUp();
    // Undoes the factory the base SetUp has just installed, so it has to come after that call.
    WebFrame::setBridgeFactory(nullptr);
    ASSERT_TRUE(server().running());
    if (auto* services = krtsim::NetworkServices::of(platform()))
        services->connections->setAccount(kAccount, krtsim::SimConnections::httpProfile(0));
    // Made before the control, because makeControl passes the group on.
    group = CreateRmLoadGroup("Browser");
    makeControl();
    ASSERT_NE(control, nullptr);
}

void LoopbackControlTest::TearDown()
{
    if (control)
        destroy(control);
    DestroyRmLoadGroup(group);
    ControlTest::TearDown();
}

void LoopbackControlTest::makeControl()
{
    // The old control goes first, so a test can call this again to start over with the same group
    // and host.
    if (control)
        destroy(control);
    control = create();
    if (!control)
        return;
    control->setLoadGroup(group);
    control->setNetworkInfo(kAccount);
    control->setControlListener(&host);
    control->setPolicyListener(&host);
}

std::string LoopbackControlTest::readText(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Joined as strings: joining paths with an absolute platform path would drop the root.
std::filesystem::path LoopbackControlTest::files(const std::string& platformPath) { return std::filesystem::path(platform().root() + platformPath); }

// The temporary stream is closed at the end of the statement, so the text is written out before
// the call returns. An existing file is replaced.
void LoopbackControlTest::write(const std::string& platformPath, const std::string& text) { std::ofstream(files(platformPath), std::ios::binary) << text; }

} // namespace controltest
