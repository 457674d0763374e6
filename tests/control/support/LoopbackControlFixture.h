// A browser control whose frames load through the real frame bridge from the shared loopback
// server, with the platform's files at hand.
#pragma once

#include "tests/control/support/ControlFixture.h"
#include "tests/support/LoopbackServer.h"

#include <filesystem>
#include <string>

namespace controltest {

// The host's listener, which also records the automation driver's reports.
class LoopbackHost : public qvbtest::RecordingListener {
public:
    void automationEvent(int32_t depth, int32_t, int32_t finished) override;
};

class LoopbackControlTest : public ControlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static qvbtest::LoopbackServer& server() { return *qvbtest::sharedLoopbackServer(); }
    static std::string readText(const std::filesystem::path&);

    // Makes the test's control (destroying the one it had) in its load group, with its listener.
    void makeControl();
    std::filesystem::path files(const std::string& platformPath);
    void write(const std::string& platformPath, const std::string& text);

    WebControl::IControl* control { nullptr };
    int32_t group { -1 };
    LoopbackHost host;
};

} // namespace controltest
