/*
 * Steps the platform in slices, testing the condition before the time limit, so a limit of 0 still
 * gives one turn and one check.
 */
#include "tests/support/RunUntil.h"

namespace qvbtest {

bool runUntil(ModuleSession& session, const std::function<bool()>& condition, uint64_t maxMilliseconds, const std::function<void()>& turn, uint64_t sliceMs)
{
    // A limit of 25 with slices of 10 runs three slices, 30 ms, before giving up.
    for (uint64_t waited = 0;; waited += sliceMs) {
        if (turn)
            turn();
        if (condition && condition())
            return true;
        if (waited >= maxMilliseconds)
            return false;
        session.platform().runUntil({}, sliceMs);
    }
}

} // namespace qvbtest
