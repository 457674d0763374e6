/*
 * The platform services the memory manager uses: platform heap, trace, assertion report and
 * the engine event queue.
 */
#ifndef WMM_PLATFORM_H
#define WMM_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

extern "C" {
void* QVBalMemAlloc(size_t bytes);
void* QVBalMemAllocIfAvailable(size_t bytes);
void QVBalMemFree(void* block);
size_t QVBalMemGetLargestFreeBlock(void);
size_t QVBalMemGetTotalSize(void);
size_t QVBalMemGetUsedSize(void);
void QVBalDebug(int channel, const char* format, ...);
void QVBalAssert(int level, const char* kind, const char* expression, const char* file, int line);
void QVBalSendEvent(uint8_t appId, uint8_t type, void* data, int32_t param1, int32_t param2, void* owner);
}

#define QVBAL_TRACE_ERROR 184
#define BAL_APPID_BROWSER 3
#define BAL_EVENT_OUT_OF_MEMORY 11

#endif
