// One module session for a whole test program: for tests of modules that only need the
// platform layer to have a service table (memory, traces, files), not a fresh platform per test.
//
//   static const bool s_session = qvbtest::useGlobalModuleSession();
#pragma once

#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace qvbtest {

class GlobalModuleSession : public ::testing::Environment {
public:
    void SetUp() override { m_session = std::make_unique<ModuleSession>(testPlatformSettings(), false); }
    void TearDown() override { m_session.reset(); }

private:
    std::unique_ptr<ModuleSession> m_session;
};

inline bool useGlobalModuleSession()
{
    ::testing::AddGlobalTestEnvironment(new GlobalModuleSession);
    return true;
}

} // namespace qvbtest
