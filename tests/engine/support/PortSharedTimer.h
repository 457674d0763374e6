#pragma once

#include "tests/support/PlatformFixture.h"

#include <memory>

namespace EngineTest {

// The engine's timers on the port's shared timer, over a simulated platform whose virtual
// clock moves only when a test advances it: the session alive when it is made, else a session
// of its own.
class PortSharedTimer {
public:
    PortSharedTimer();
    ~PortSharedTimer();
    PortSharedTimer(const PortSharedTimer&) = delete;
    PortSharedTimer& operator=(const PortSharedTimer&) = delete;

    // Runs the platform loop for that much platform time, firing the timer when it falls due.
    void advance(double seconds);
    // Fires what is due now (the port arms a due timer for the next millisecond).
    void runDue() { advance(0.001); }
    // Whether the platform timer is running.
    bool armed();

private:
    krtsim::Platform& platform();

    std::unique_ptr<qvbtest::ModuleSession> m_session;
    krtsim::Platform* m_platform;
};

} // namespace EngineTest
