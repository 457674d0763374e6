/*
 * Lets tests size a bounded platform heap and read or edit what was recorded since the last reset.
 */
#ifndef TESTS_MEMORY_PLATFORM_SHIM_H
#define TESTS_MEMORY_PLATFORM_SHIM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ShimEvent {
    uint8_t appId;
    uint8_t type;
    int32_t instance;
};

void shimReset(size_t capacity);
std::vector<std::string>& shimAssertions();
std::vector<ShimEvent>& shimEvents();
std::vector<std::string>& shimTraces();

#endif
