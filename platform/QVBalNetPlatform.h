/*
 * The platform layer's own services as the network glue modules use them.
 */
#ifndef QVBAL_NET_PLATFORM_H
#define QVBAL_NET_PLATFORM_H

#include "platform/QVBalClock.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalService.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The handset's locale number (settings service). */
int32_t QVBalNetGetLocale(void);
/* Fills buffer with the platform's user-agent text (zero-terminated, cut to size). */
void QVBalNetGetUserAgent(char* buffer, size_t size);

#ifdef __cplusplus
}
#endif

#endif
