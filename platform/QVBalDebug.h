/*
 * Trace lines on numbered channels and assertion reports, through the platform's debug service.
 */
#ifndef QVBAL_DEBUG_H
#define QVBAL_DEBUG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Trace channels. */
enum {
    QVBAL_TRACE_NET = 2,
    QVBAL_TRACE_PERF = 8,
    QVBAL_TRACE_EVENT = 32,
    QVBAL_TRACE_UI = 64,
    QVBAL_TRACE_RSS = 93,
    QVBAL_TRACE_DEBUG = 136,
    QVBAL_TRACE_ERROR = 184
};

/* Assertion levels. */
enum {
    QVBAL_ASSERT_LEVEL_0 = 0,
    QVBAL_ASSERT_LEVEL_1 = 1,
    QVBAL_ASSERT_LEVEL_NEVER = 4
};

/* One formatted line holds at most this many characters. */
#define QVBAL_TRACE_BUFFER_SIZE 1024

/* Prints one trace line on a channel (when tracing is on and the channel passes the mask). */
void QVBalDebug(int channel, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
/* Prints nothing and returns its format. */
const char* QVBalDebugNoop(const char* format, ...);
/* Forwards an assertion report to the platform; the caller goes on afterwards. */
void QVBalAssert(int level, const char* kind, const char* expression, const char* path, int line);
/* Reports level 4 "ASSERTION_NEVER_GET_HERE". */
void QVBalDebugNeverGetHere(void);
int32_t QVBalGetLastError(void);
void QVBalSetLastError(int32_t code);

#ifdef __cplusplus
}
#endif

/* Report helpers with the caller's source position; each evaluates to nothing. */
#define QVBAL_ASSERT(expr)                                                                    \
    do {                                                                                      \
        if (!(expr))                                                                          \
            QVBalAssert(QVBAL_ASSERT_LEVEL_0, "ASSERTION_ASSERT", #expr, __FILE__, __LINE__); \
    } while (0)
#define QVBAL_REQUIRE(expr)                                                                    \
    do {                                                                                       \
        if (!(expr))                                                                           \
            QVBalAssert(QVBAL_ASSERT_LEVEL_1, "ASSERTION_REQUIRE", #expr, __FILE__, __LINE__); \
    } while (0)
#define QVBAL_NEVER_GET_HERE() \
    QVBalAssert(QVBAL_ASSERT_LEVEL_NEVER, "ASSERTION_NEVER_GET_HERE", "NEVER_GET_HERE", __FILE__, __LINE__)

#endif
