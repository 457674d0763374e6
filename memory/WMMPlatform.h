/*
 * The platform services the memory manager uses: platform heap, trace, assertion report and
 * the engine event queue.
 */
#ifndef WMM_PLATFORM_H
#define WMM_PLATFORM_H

#include "platform/QVBalDebug.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalMemory.h"

#endif
