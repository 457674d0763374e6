// The simulated platform that the module's memory and traces go through, made once per
// fuzzing process.
#pragma once

#include "platform/QVBalService.h"
#include "sim/Platform.h"

namespace mpfuzz {

inline void ensurePlatform()
{
    static krtsim::Platform* platform = [] {
        krtsim::PlatformSettings settings;
        settings.traceEnabled = false;
        auto* made = new krtsim::Platform(settings);
        QVBalSetServiceTable(made->table(), 7);
        return made;
    }();
    (void)platform;
}

// Reads every byte of a stored part so that a bad length or pointer shows.
inline void touch(const unsigned char* data, int32_t length)
{
    volatile unsigned sum = 0;
    for (int32_t i = 0; i < length; ++i)
        sum = sum + data[i];
}

} // namespace mpfuzz
