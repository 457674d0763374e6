// The simulated platform's heap keeps its blocks in a table of its own, where LeakSanitizer
// cannot see them: an input that leaves more (or fewer) bytes used than it found is a fault.
#pragma once

#include "sim/Platform.h"

#include <cstdio>
#include <cstdlib>

namespace qvbfuzz {

// Declared first in a fuzz function, so that it is checked after everything else is gone.
class HeapBalance {
public:
    HeapBalance()
        : m_start(used())
    {
    }
    ~HeapBalance()
    {
        size_t now = used();
        if (now == m_start)
            return;
        std::fprintf(stderr, "platform heap: %zu bytes used before the input, %zu after\n", m_start, now);
        std::abort();
    }
    HeapBalance(const HeapBalance&) = delete;
    HeapBalance& operator=(const HeapBalance&) = delete;

private:
    static size_t used()
    {
        krtsim::Platform* platform = krtsim::Platform::current();
        return platform ? platform->heap().used() : 0;
    }

    size_t m_start;
};

} // namespace qvbfuzz
