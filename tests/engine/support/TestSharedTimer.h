#pragma once

#include "engine/platform/SharedTimer.h"

namespace EngineTest {

// A shared timer on a virtual clock: time moves only when a test advances it.
class TestSharedTimer : public WebCore::SharedTimer {
public:
    TestSharedTimer();
    ~TestSharedTimer() override;

    void setFiredFunction(void (*function)()) override { m_function = function; }
    void setFireTime(double time) override
    {
        m_fireTime = time;
        m_armed = true;
    }
    void stop() override { m_armed = false; }

    // Moves the clock forward, firing the timer each time it falls due.
    void advance(double seconds);
    // Fires whatever is due now.
    void runDue() { advance(0); }
    bool armed() const { return m_armed; }
    static double now();

private:
    void (*m_function)() { nullptr };
    double m_fireTime { 0 };
    bool m_armed { false };
};

} // namespace EngineTest
