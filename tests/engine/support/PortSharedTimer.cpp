#include "tests/engine/support/PortSharedTimer.h"

#include "port/platform/qvb/SharedTimerQvb.h"

#include <cmath>

namespace EngineTest {

PortSharedTimer::PortSharedTimer() { WebCore::SharedTimerQvb::install(); }

PortSharedTimer::~PortSharedTimer() { WebCore::SharedTimerQvb::uninstall(); }

void PortSharedTimer::advance(double seconds)
{
    m_session.platform().windowManager().runFor(static_cast<uint64_t>(std::llround(seconds * 1000)));
}

bool PortSharedTimer::armed()
{
    krtsim::WindowManager& windowManager = m_session.platform().windowManager();
    return windowManager.timerRunning(windowManager.timerByName("WebKitSharedTimer"));
}

} // namespace EngineTest
