/*
 * The platform layer as the request manager uses it.
 */
#ifndef QVB_RM_PLATFORM_H
#define QVB_RM_PLATFORM_H

#include "krt/KrtProtoService.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalHttp.h"
#include "platform/QVBalProto.h"
#include "platform/QVBalRmConfig.h"
#include "platform/QVBalUnCompress.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Still to come from the platform layer's own headers. */
enum { QVBAL_TRACE_NET = 2, QVBAL_TRACE_PERF = 8, QVBAL_TRACE_EVENT = 32, QVBAL_TRACE_ERROR = 184 };
enum { BAL_APPID_RM = 0 };
typedef struct BalEvent {
    struct BalEvent* next;
    uint8_t type;
    void* data;
    uint8_t priority;
    uint8_t appId;
    uint8_t sequence;
    int32_t param1;
    int32_t param2;
    void* owner;
    int32_t senderContext;
} BalEvent;
void QVBalDebug(int channel, const char* format, ...);
void QVBalAssert(int level, const char* kind, const char* expression, const char* path, int line);
int32_t QVBalGetLastError(void);
void* QVBalMemAlloc(size_t n);
void* QVBalMemCalloc(size_t count, size_t size);
void* QVBalMemRealloc(void* block, size_t n);
void QVBalMemFree(void* block);
size_t QVBalMemGetLargestFreeBlock(void);
char* QVBalStrDup(const char* s);
int QVBalStrICmp(const char* a, const char* b);
const char* QVBalGetMimeTypeByExtension(const char* extension);
void QVBalSendEvent(uint8_t appId, uint8_t type, void* data, int32_t param1, int32_t param2, void* owner);
int QVBalIsEngineBusy(void);
int32_t QVBalGetSenderContext(void);
void QVBalStartSenderContext(int32_t handler);
int QVBalStopSenderContext(void);

#ifdef __cplusplus
}
#endif

#endif
