#pragma once

#include "tests/support/PlatformFixture.h"

namespace EngineTest {

// The engine's timers on the port's shared timer, over a simulated platform whose virtual
// clock moves only when a test advances it.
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
    qvbtest::ModuleSession m_session;
};

} // namespace EngineTest
