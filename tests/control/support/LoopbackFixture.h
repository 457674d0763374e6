// A browser control whose frames load through the network stack's bridge, the request manager
// and the shared loopback server, with a recording host as its listeners.
#pragma once

#include "tests/control/support/ControlFixture.h"
#include "tests/support/LoopbackServer.h"

#include <string>
#include <vector>

namespace controltest {

class LoopbackControlTest : public ControlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static qvbtest::LoopbackServer& server() { return *qvbtest::sharedLoopbackServer(); }
    // The listener the control gets; a test with a host of its own answers with it.
    virtual qvbtest::RecordingListener& hostListener() { return host; }
    // Runs on the fresh platform before the control (and with it the engine) is made.
    virtual void beforeControl() { }

    // Loads url and runs until the host heard one more load finish.
    bool load(const std::string& url);
    // Whether the server logged a request whose target is path.
    static bool requested(const std::string& path);
    static std::vector<std::string> requestedTargets();
    // The main frame document's address; empty without a document.
    std::string documentURL() const;

    WebControl::IControl* control { nullptr };
    int32_t group { -1 };
    qvbtest::RecordingListener host;
};

} // namespace controltest
