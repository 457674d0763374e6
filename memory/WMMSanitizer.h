/*
 * Marks heap memory that no block owns as unaddressable under AddressSanitizer, so that a
 * use of a freed block is reported even though the memory stays inside an instance's heap.
 * Without the sanitizer these do nothing.
 */
#ifndef WMM_SANITIZER_H
#define WMM_SANITIZER_H

#include <stddef.h>

#if defined(__SANITIZE_ADDRESS__)
#define WMM_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WMM_WITH_ASAN 1
#endif
#endif

#ifdef WMM_WITH_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace WMM {

inline void poisonMemory(const void* address, size_t size)
{
#ifdef WMM_WITH_ASAN
    ASAN_POISON_MEMORY_REGION(address, size);
#else
    (void)address;
    (void)size;
#endif
}

inline void unpoisonMemory(const void* address, size_t size)
{
#ifdef WMM_WITH_ASAN
    ASAN_UNPOISON_MEMORY_REGION(address, size);
#else
    (void)address;
    (void)size;
#endif
}

} // namespace WMM

#endif
