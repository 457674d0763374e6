// Runs the simulated platform's loop on its virtual clock until a condition holds or a time
// has passed, calling `turn` after every slice of `sliceMs` (for work outside the loop, such
// as a test's engine timer or test network).
//
//   qvbtest::runUntil(session, [&] { return host.saw("notify 4 0"); }, 5000, [&] { pump(); });
#pragma once

#include "tests/support/PlatformFixture.h"

#include <functional>

namespace qvbtest {

bool runUntil(ModuleSession&, const std::function<bool()>& condition, uint64_t maxMilliseconds, const std::function<void()>& turn = {}, uint64_t sliceMs = 10);

} // namespace qvbtest
