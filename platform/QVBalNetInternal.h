/*
 * What the network glue modules (data connections, HTTP and WSP glue, header settings,
 * inflate) share inside the platform layer.
 */
#ifndef QVBAL_NET_INTERNAL_H
#define QVBAL_NET_INTERNAL_H

#include "platform/QVBalDebug.h"

/* Reports an ASSERTION_REQUIRE with the expression text the reports name, at the caller's line. */
#define QVBAL_NET_REQUIRE(expression) QVBalAssert(1, "ASSERTION_REQUIRE", expression, __FILE__, __LINE__)

#endif
