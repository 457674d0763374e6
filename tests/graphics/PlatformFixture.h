// A simulated platform installed as the module's service table for one test.
#pragma once

#include "platform/QVBalService.h"
#include "sim/Platform.h"

#include <gtest/gtest.h>
#include <memory>

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void TearDown() override
    {
        QVBalSetServiceTable(nullptr, 0);
        platform.reset();
    }
    void start(krtsim::PlatformSettings settings)
    {
        platform.reset();
        platform = std::make_unique<krtsim::Platform>(settings);
        QVBalSetServiceTable(platform->table(), 7);
    }

    std::unique_ptr<krtsim::Platform> platform;
};
