/*
 * Assertion reports of the memory manager. A failed check is reported to the platform with
 * kind "ASSERTION_ASSERT" and the given text; the caller then handles the case itself.
 */
#ifndef WMM_ASSERT_H
#define WMM_ASSERT_H

namespace WMM {
void reportAssertion(const char* expression, const char* file, int line);
}

#define WMM_ASSERT(condition, text)                           \
    do {                                                      \
        if (__builtin_expect(!(condition), 0))                \
            WMM::reportAssertion((text), __FILE__, __LINE__); \
    } while (0)

#define WMM_REPORT(text) WMM::reportAssertion((text), __FILE__, __LINE__)

#endif
