// Test helpers that run the platform layer on a simulated platform.
//
//   qvbtest::ModuleSession session;            // a Platform, the table given to DllBaseInit, attached
//   session.platform().runPending();           // deliver queued events and due timers
//   session.runUntil([&] { return done; });    // run the loop until a condition or a time-out
//
// or, as a GoogleTest fixture:
//
//   class MyTest : public qvbtest::PlatformTest {};   // override settings() or attachOnSetUp()
//   TEST_F(MyTest, Works) { platform().runPending(); }
//
//   class MyTest : public qvbtest::UnattachedPlatformTest {};   // default settings, restart()
#pragma once

#include "sim/Platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qvbtest {

// The platform start time tests get: 2026-01-01 00:00:00 UTC, a virtual clock, traces kept in
// memory (not printed), every channel in the trace mask.
krtsim::PlatformSettings testPlatformSettings();

class ModuleSession {
public:
    // Makes the platform, registers the module's entries and stores the table in the platform
    // layer (as DllBaseInit does) and, when asked, attaches (dispatch code 0).
    explicit ModuleSession(krtsim::PlatformSettings settings = testPlatformSettings(), bool attach = true);
    // Detaches when attached (else frees what is still queued), unbinds the platform layer from
    // the platform, then destroys the platform.
    ~ModuleSession();
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;

    krtsim::Platform& platform() { return *m_platform; }
    // The session made last and still alive, or null.
    static ModuleSession* current();
    // Dispatch code 0 / 1; the dispatcher's result (registration or unregistration).
    int32_t attach();
    int32_t detach();
    bool attached() const { return m_attached; }

    void runPending() { m_platform->runPending(); }
    bool runUntil(const std::function<bool()>& condition, uint64_t maxMilliseconds = 10000)
    {
        return m_platform->runUntil(condition, maxMilliseconds);
    }

private:
    std::unique_ptr<krtsim::Platform> m_platform;
    ModuleSession* m_previous;
    bool m_attached = false;
};

class PlatformTest : public ::testing::Test {
protected:
    virtual krtsim::PlatformSettings settings() { return testPlatformSettings(); }
    virtual bool attachOnSetUp() { return true; }

    void SetUp() override { m_session = std::make_unique<ModuleSession>(settings(), attachOnSetUp()); }
    void TearDown() override { m_session.reset(); }

    ModuleSession& session() { return *m_session; }
    krtsim::Platform& platform() { return m_session->platform(); }

private:
    std::unique_ptr<ModuleSession> m_session;
};

// For wrappers that need the platform's table but not the attach steps: the platform has its
// default settings and is never attached. restart() replaces it by a platform with other
// settings, so that one test can see how a wrapper reads a differently sized platform.
class UnattachedPlatformTest : public ::testing::Test {
protected:
    void SetUp() override { restart({}); }
    void TearDown() override { m_session.reset(); }

    void restart(krtsim::PlatformSettings settings)
    {
        m_session.reset();
        m_session = std::make_unique<ModuleSession>(std::move(settings), false);
    }

    krtsim::Platform& platform() { return m_session->platform(); }

private:
    std::unique_ptr<ModuleSession> m_session;
};

} // namespace qvbtest
