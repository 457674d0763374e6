/*
 * Gives the engine a virtual clock and a shared timer that fires only inside advance().
 */
#include "tests/engine/support/TestSharedTimer.h"

#include "engine/wtf/CurrentTime.h"

namespace EngineTest {

// Static, so time carries over from one instance to the next.
static double s_now = 1000000.0;

double TestSharedTimer::now() { return s_now; }

TestSharedTimer::TestSharedTimer()
{
    WTF::setCurrentTimeFunction(now);
    WebCore::setSharedTimer(this);
}

TestSharedTimer::~TestSharedTimer()
{
    WebCore::setSharedTimer(nullptr);
    WTF::setCurrentTimeFunction(nullptr);
}

void TestSharedTimer::advance(double seconds)
{
    double target = s_now + seconds;
    for (int guard = 0; guard < 100000 && m_armed && m_fireTime <= target; ++guard) {
        if (m_fireTime > s_now)
            s_now = m_fireTime;
        // Disarmed before the call, so a callback that sets a new fire time stays armed.
        m_armed = false;
        if (m_function)
            m_function();
    }
    s_now = target;
}

} // namespace EngineTest
