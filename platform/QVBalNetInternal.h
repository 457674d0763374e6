/*
 * What the network glue modules (data connections, HTTP and WSP glue, header settings,
 * inflate) use of the rest of the platform layer.
 */
#ifndef QVBAL_NET_INTERNAL_H
#define QVBAL_NET_INTERNAL_H

#include "krt/KrtServiceTable.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { QVBAL_NET_TRACE_NET = 2,
    QVBAL_NET_TRACE_PERF = 8,
    QVBAL_NET_TRACE_DEBUG = 136,
    QVBAL_NET_TRACE_ERROR = 184 };

/* Reports an ASSERTION_REQUIRE for expression text at the caller's line. */
#define QVBAL_NET_REQUIRE(expression) QVBalAssert(1, "ASSERTION_REQUIRE", expression, __FILE__, __LINE__)

/* The function table of a platform service group, or null. */
const void* QVBalNetServiceGroup(int index);

/* Writes url into buffer with any user name and password of its authority removed, so that
 * it can go to a trace channel. Returns buffer. */
const char* QVBalNetTraceUrl(const char* url, char* buffer, size_t size);

#ifdef __cplusplus
}
#endif

#endif
