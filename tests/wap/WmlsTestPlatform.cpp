// The simulated platform under every WMLScript engine test: engine memory and traces go
// through the platform layer, which needs a service table.
#include "platform/QVBalMemory.h"
#include "platform/QVBalService.h"
#include "sim/Platform.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class WmlsPlatformEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        krtsim::PlatformSettings settings;
        settings.traceEnabled = false;
        m_platform = std::make_unique<krtsim::Platform>(settings);
        QVBalSetServiceTable(m_platform->table(), 7);
        m_usedAtStart = QVBalMemGetUsedSize();
    }
    void TearDown() override
    {
        // Every block the engine took from the platform heap has gone back.
        EXPECT_EQ(QVBalMemGetUsedSize(), m_usedAtStart);
        QVBalSetServiceTable(nullptr, 0);
        m_platform.reset();
    }

private:
    std::unique_ptr<krtsim::Platform> m_platform;
    size_t m_usedAtStart = 0;
};

::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new WmlsPlatformEnvironment);

} // namespace
