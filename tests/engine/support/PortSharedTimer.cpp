/*
 * Runs the engine's shared timer on a simulated platform's loop, borrowing the current module
 * session or owning a new one when there is none.
 */
#include "tests/engine/support/PortSharedTimer.h"

#include "port/platform/qvb/SharedTimerQvb.h"

#include <cmath>

namespace EngineTest {

PortSharedTimer::PortSharedTimer()
{
    if (!qvbtest::ModuleSession::current())
        m_session = std::make_unique<qvbtest::ModuleSession>();
    m_platform = &qvbtest::ModuleSession::current()->platform();
    WebCore::SharedTimerQvb::install();
}

krtsim::Platform& PortSharedTimer::platform() { return *m_platform; }

PortSharedTimer::~PortSharedTimer() { WebCore::SharedTimerQvb::uninstall(); }

void PortSharedTimer::advance(double seconds)
{
    // Rounds to whole milliseconds: the 0.001 of runDue() gives 1, while anything below half a
    // millisecond gives 0.
    platform().windowManager().runFor(static_cast<uint64_t>(std::llround(seconds * 1000)));
}

bool PortSharedTimer::armed()
{
    krtsim::WindowManager& windowManager = platform().windowManager();
    return windowManager.timerRunning(windowManager.timerByName("WebKitSharedTimer"));
}

} // namespace EngineTest
