// Controls on the simulated platform, with their frames' loads served by a test network and
// the engine's timers on a test clock that moves with the platform loop.
#pragma once

#include "control/WebControl.h"
#include "tests/engine/support/TestLoader.h"
#include "tests/support/PlatformFixture.h"
#include "tests/support/RecordingListener.h"

#include <memory>
#include <string>

namespace controltest {

class ControlTest : public qvbtest::PlatformTest {
public:
    // The network every frame's bridge serves from.
    static EngineTest::TestNetwork* s_network;

protected:
    void SetUp() override;
    void TearDown() override;

    // A control of a kind through the exported entry, or null; the test destroys it or
    // TearDown does.
    WebControl::IControl* create(const char* kind = "Browser");
    void destroy(WebControl::IControl*);
    static WebControl::WebControl* impl(WebControl::IControl* control) { return static_cast<WebControl::WebControl*>(control); }

    // Serves the network and moves the engine clock along with the loop.
    void pump();
    bool runUntil(const std::function<bool()>& condition, uint64_t maxMilliseconds = 5000);
    // Whether the engine's shared timer is set on the platform.
    bool engineTimerArmed();
    // Loads url and runs until the host heard the load finish.
    bool loadAndWait(WebControl::IControl*, qvbtest::RecordingListener&, const std::string& url);
    void page(const std::string& url, const std::string& body, const std::string& mimeType = "text/html");

    std::unique_ptr<EngineTest::TestNetwork> m_network;
    std::vector<WebControl::IControl*> m_controls;
};

} // namespace controltest
