/*
 * Debug service (group 3): registration of module interfaces by id, the last error code, trace
 * lines on numbered channels, assertion reports, the debug configuration and the tick count.
 */
#ifndef KRT_DEBUG_SERVICE_H
#define KRT_DEBUG_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The debug configuration record (slot 72); the word at byte 20 is the trace channel mask. */
typedef struct KrtDebugConfig {
    int32_t reserved1[5];
    uint32_t channelMask; /* byte 20 */
    int32_t reserved2[2];
} KrtDebugConfig;

/* Configuration asked for by the trace code. */
#define KRT_DEBUG_CONFIG_TRACE 136

typedef struct KrtDebugService {
    KRT_RESERVED_SLOTS(0, 12);
    /* Registers an interface object under an id; 1 on success, 0 when the id is taken. */
    int32_t (*RegisterInterface)(int32_t reserved, uint32_t id, void* object, uint32_t version); /* slot 12 */
    /* Unregisters the interface of an id; 1 on success, 0 when none is registered. */
    int32_t (*UnregisterInterface)(int32_t reserved, uint32_t id); /* slot 16 */
    /* The object registered under an id (and its version through a non-null pointer), or null. */
    void* (*QueryInterface)(uint32_t id, uint32_t* version); /* slot 20 */
    KRT_RESERVED_SLOTS(24, 28);
    void (*SetLastError)(int32_t code); /* slot 28 */
    int32_t (*GetLastError)(void); /* slot 32 */
    /* Prints one formatted trace line on a channel. */
    void (*Trace)(int32_t channel, const char* format, ...); /* slot 36 */
    KRT_RESERVED_SLOTS(40, 48);
    /* An assertion report: level (0, 1 or 4), kind text, expression, source path and line. */
    void (*Assert)(int32_t level, const char* kind, const char* expression, const char* file, int32_t line); /* slot 48 */
    KRT_RESERVED_SLOTS(52, 72);
    /* Fills the configuration record of `which`; 1 on success. */
    int32_t (*GetDebugConfig)(int32_t which, KrtDebugConfig* config); /* slot 72 */
    /* A yes/no query of the platform's input behaviour (argument 0: the keypad answers at once). */
    int32_t (*QueryOption)(int32_t which); /* slot 76 */
    KRT_RESERVED_SLOTS(80, 84);
    /* Milliseconds since the platform started. */
    uint32_t (*GetTickCount)(void); /* slot 84 */
    /* Above 0 when tracing is on. */
    int32_t (*IsTraceEnabled)(void); /* slot 88 */
    /* Copies the platform's user-agent text into buffer (zero-terminated, cut to size). */
    void (*GetUserAgent)(char* buffer, int32_t size); /* slot 92 */
} KrtDebugService;

#ifdef __cplusplus
}
static_assert(offsetof(KrtDebugConfig, channelMask) == 20, "channel mask at byte 20");
KRT_CHECK_SLOT(KrtDebugService, RegisterInterface, 12);
KRT_CHECK_SLOT(KrtDebugService, UnregisterInterface, 16);
KRT_CHECK_SLOT(KrtDebugService, SetLastError, 28);
KRT_CHECK_SLOT(KrtDebugService, GetLastError, 32);
KRT_CHECK_SLOT(KrtDebugService, Trace, 36);
KRT_CHECK_SLOT(KrtDebugService, Assert, 48);
KRT_CHECK_SLOT(KrtDebugService, GetDebugConfig, 72);
KRT_CHECK_SLOT(KrtDebugService, QueryOption, 76);
KRT_CHECK_SLOT(KrtDebugService, GetTickCount, 84);
KRT_CHECK_SLOT(KrtDebugService, IsTraceEnabled, 88);
#endif

#endif
