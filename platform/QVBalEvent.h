/*
 * The engine event queue (one module-wide priority queue of BalEvent records run in slices
 * from the window manager's loop), the module's window-manager handler "QVBalEvent" and the
 * sender contexts events run in.
 */
#ifndef QVBAL_EVENT_H
#define QVBAL_EVENT_H

#include "krt/KrtWindowManager.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Application ids. */
enum {
    BAL_APPID_RM = 0,
    BAL_APPID_RESERVED_1 = 1,
    BAL_APPID_RESERVED_2 = 2,
    BAL_APPID_BROWSER = 3
};

/* Event types of application 0 (request manager). */
enum {
    BAL_EVENT_RM_SEND_NEXT_REQUEST = 0,
    BAL_EVENT_RM_HTTP_INDICATION = 1,
    BAL_EVENT_RM_GET_FROM_CACHE = 2,
    BAL_EVENT_RM_PROCESS_FILE = 3,
    BAL_EVENT_RM_CANCEL_REQUEST = 4,
    BAL_EVENT_RM_DELAYED_ABORT = 5,
    BAL_EVENT_RM_GET_NEXT_CHUNK = 6,
    BAL_EVENT_RM_ABORT_N_PROCESS_NEXT = 7,
    BAL_EVENT_RM_ERROR_PROCESSING_RESPONSE = 8
};

/* Event types of application 3 (browser). */
enum {
    BAL_EVENT_BROWSER_EXPOSE = 9,
    BAL_EVENT_VIEW_EXPOSE = 10,
    BAL_EVENT_OUT_OF_MEMORY = 11,
    BAL_EVENT_RENDERING_COMPLETE = 12,
    BAL_EVENT_RELOAD = 13,
    BAL_EVENT_ABORT_LOAD = 14,
    BAL_EVENT_JS_COLLECT_GARBAGE = 15,
    BAL_EVENT_RESERVED_16 = 16,
    BAL_EVENT_DEFERRED_LOAD = 17,
    BAL_EVENT_OPEN_NEW_WINDOW = 18,
    BAL_EVENT_RESERVED_19 = 19,
    BAL_EVENT_BROWSER_EXIT_ENGINE = 20,
    BAL_EVENT_SMARTLINK_UPDATE = 21,
    BAL_EVENT_LOAD_CLEANUP = 22,
    BAL_EVENT_AUTOTEST_STEP = 23,
    BAL_EVENT_CONTROL_NOTIFY = 24
};

/* Queue limits. */
#define QVBAL_EVENT_QUEUE_LIMIT 201
#define QVBAL_EVENTS_PER_SLICE 16
#define QVBAL_DEFAULT_QUEUE_BUDGET_MS 1500
#define QVBAL_MAX_QUEUE_BUDGET_MS 2000
#define QVBAL_USER_EVENT_CODE 0xF016

/* One queued engine event; the queue owns it and its data block. */
typedef struct BalEvent {
    struct BalEvent* next;
    uint8_t type;
    void* data;
    uint8_t priority;
    uint8_t appId;
    uint8_t sequence;
    intptr_t param1; /* pointer-sized: some events carry a frame or a control */
    intptr_t param2;
    void* owner;
    int32_t senderContext;
} BalEvent;

/* The callbacks events are handed to; null = not registered. */
typedef struct QVBalEventCallbacks {
    void (*rmEvent)(BalEvent* event); /* 0: every application-0 event */
    void (*expose)(void* data, void* owner); /* 1 */
    void (*outOfMemory)(void); /* 2 */
    void (*openNewWindow)(void* data, void* owner); /* 3 */
    void (*deferredLoad)(void* owner); /* 4 */
    void (*collectGarbage)(void); /* 5 */
    void (*event16)(void* owner); /* 6 */
    void (*reload)(void* owner); /* 7 */
    void (*smartLinkUpdate)(void* owner, intptr_t param1); /* 8 */
    void (*reserved9)(void* owner); /* 9: never called */
    void (*exitEngine)(void* owner); /* 10 */
    void (*loadCleanup)(void* owner); /* 11 */
    void (*autotestStep)(void* owner); /* 12 */
    void (*abortLoad)(void* owner); /* 13 */
    void (*controlNotify)(void* owner, intptr_t param1); /* 14 */
} QVBalEventCallbacks;

/* Posts an event; the queue takes ownership of `data` (a platform-heap block, QVBalMemAlloc, or
 * null) in every outcome. Returns 1 when the event was queued, 0 when it was refused (queue
 * full or no memory; `data` is then freed). */
int32_t QVBalSendEvent(uint8_t appId, uint8_t type, void* data, intptr_t param1, intptr_t param2, void* owner);
/* Removes and frees every queued event of that application, type and owner. */
void QVBalRemoveEvent(uint8_t appId, uint8_t type, void* owner);
/* Removes and frees every queued event of an owner. */
void QVBalRemoveEventsByOwner(void* owner);
/* Frees every queued event without running it. */
void QVBalFlushEventQueue(void);
void QVBalInitEventQueue(void);
/* Copies each non-null entry over the registered one. */
void QVBalRegisterEventCallbacks(const QVBalEventCallbacks* table);
/* Below 10: one event a delivery (budget kept); else budget min(ms, 2000). Returns 1. */
int32_t QVBalSetMaxQueueExecutionTime(uint32_t ms);
int QVBalIsEngineBusy(void);
/* Setting 0 also requests a queue run. */
void QVBalSetEngineBusy(int flag);
/* True while a BAL_EVENT_BROWSER_EXPOSE is queued. */
int QVBalIsExposePending(void);
int32_t __QVBalGetPendingUserEvent(void);
void __QVBalSetPendingUserEvent(int32_t handle);
/* Sends the user event to the module's handler unless one is pending. */
void QVBalRequestEventExecution(void);
/* Runs one slice of the queue. */
void _QVBalProcessEventsInternal(void);
/* Number of queued events. */
int32_t QVBalGetEventCount(void);
/* The time budget in milliseconds and whether single-event mode is on. */
uint32_t QVBalGetMaxQueueExecutionTime(void);
int QVBalIsSingleEventMode(void);

/* Sender contexts. */
int QVBalIsSenderContextEnabled(void);
int32_t QVBalGetSenderContext(void);
int32_t QVBalGetEngineSenderContext(void);
void QVBalStartSenderContext(int32_t handler);
int QVBalStopSenderContext(void);
int QVBalIsValidEventHandler(int32_t handler);

/* The module's window-manager handler. */
typedef KrtWmHandlerRange QVBalEventHandlerRange;
#define QVBAL_EVENT_HANDLER_NAME "QVBalEvent"
#define QVBAL_EVENT_HANDLER_TABLE_SIZE 10
/* Creates the group and handler "QVBalEvent" unless they exist; 1 on success. */
int QVBalCreateEventHandler(void);
/* Destroys the group's other handlers (last listed first), its own handler and the group. */
int QVBalDestroyEventHandler(void);
const char* QVBalGetEventHandlerName(void);
/* The handler "QVBalEvent", or -1. */
int32_t QVBalGetEventHandler(void);
int32_t __QVBalEvUserEvent(KrtHandle context, KrtWmEvent* event);
int32_t QVBalExecuteCommand(KrtHandle context, KrtWmEvent* event);

#ifdef __cplusplus
}
#endif

#endif
