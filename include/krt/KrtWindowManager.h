/*
 * Window manager (group 21): named event-handler groups and handlers, the current handler,
 * events sent to handlers and delivered later by the platform's loop, and named one-shot
 * timers. Every callback runs on the host task, one at a time.
 */
#ifndef KRT_WINDOW_MANAGER_H
#define KRT_WINDOW_MANAGER_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KRT_WM_NAME_SIZE 64

/* The window manager's event record (40 bytes). */
typedef struct KrtWmEvent {
    uint16_t code; /* bytes 0-1 */
    uint16_t reserved1;
    KrtHandle receiver; /* bytes 4-7: the handler the event is sent to */
    int32_t reserved2; /* bytes 8-11 */
    int32_t action; /* bytes 12-15 */
    int32_t sender; /* bytes 16-19: the sending handler, or an error code */
    int32_t param; /* bytes 20-23 */
    int32_t word; /* bytes 24-27 */
    int32_t reserved3[3]; /* bytes 28-39 */
} KrtWmEvent;

/* One entry of a handler table: events with a code from first to last go to handler, which
 * gets the receiving handler and the event and returns 1 when it took the event. A table ends
 * with the entry {0xFFFF, 0xFFFF, null}. */
typedef int32_t (*KrtWmEventHandlerFn)(KrtHandle context, KrtWmEvent* event);
typedef struct KrtWmHandlerRange {
    uint16_t first;
    uint16_t last;
    KrtWmEventHandlerFn handler;
} KrtWmHandlerRange;

/* The record a handler group is created from. */
typedef struct KrtWmGroupInfo {
    char name[KRT_WM_NAME_SIZE];
    int32_t reserved;
    const KrtWmHandlerRange* table;
} KrtWmGroupInfo;

/* A named timer's expiry callback: the timer and the parameter given to StartTimer. */
typedef void (*KrtTimerCallback)(KrtHandle timer, void* param);

typedef struct KrtWindowManager {
    /* Creates a handler group; its handle or -1. */
    KrtHandle (*CreateEHGroup)(const KrtWmGroupInfo* info); /* slot 0 */
    /* Destroys a group that has no handlers left; 1 on success. */
    int32_t (*DestroyEHGroup)(KrtHandle group); /* slot 4 */
    KrtHandle (*GetEHGroupByName)(const char* name); /* slot 8 */
    /* Creates a handler in a group: name, a reserved word, its handler table (null: the group's),
     * the group, its kind, the owner task and two reserved words; its handle or -1. */
    KrtHandle (*CreateEventHandler)(const char* name, int32_t reserved, const KrtWmHandlerRange* table,
        KrtHandle group, int32_t kind, int32_t ownerTask, int32_t reserved2, int32_t reserved3); /* slot 12 */
    /* Destroys a handler; events still queued for it are dropped. 1 on success. */
    int32_t (*DestroyEventHandler)(KrtHandle handler); /* slot 16 */
    KrtHandle (*GetEventHandlerByName)(const char* name); /* slot 20 */
    /* Writes the group's handlers, oldest first, into list (at most capacity); 1 on success. */
    int32_t (*EnumerateEventHandlersInGroup)(KrtHandle group, KrtHandle* list, int32_t capacity); /* slot 24 */
    /* The handler in whose context the platform runs the code now. */
    KrtHandle (*GetCurrentEventHandler)(void); /* slot 28 */
    /* Makes a valid handler current; 1 on success. */
    int32_t (*SetCurrentEventHandler)(KrtHandle handler); /* slot 32 */
    /* 1 while the handler exists. */
    int32_t (*IsEventHandlerValid)(KrtHandle handler); /* slot 36 */
    /* Queues an event for its receiver; the loop delivers it later. A positive event handle, or -1. */
    int32_t (*SendEvent)(const KrtWmEvent* event); /* slot 40 */
    /* Sets the window manager's error state (0 clears it). */
    void (*SetErrorState)(int32_t state); /* slot 44 */
    /* The task that owns a handler, or -1. */
    int32_t (*GetEventHandlerTask)(KrtHandle handler); /* slot 48 */
    KRT_RESERVED_SLOTS(52, 184);
    /* Creates a named one-shot timer (the source position is for the platform's records); its
     * handle or -1. Names need not be unique. */
    KrtHandle (*CreateTimer)(const char* name, const char* file, int32_t line); /* slot 184 */
    /* Starts (or restarts) the timer once; the callback runs when it expires. 1 on success. */
    int32_t (*StartTimer)(KrtHandle timer, uint32_t milliseconds, KrtTimerCallback callback, void* param); /* slot 188 */
    int32_t (*DestroyTimer)(KrtHandle timer, const char* file, int32_t line); /* slot 192 */
    /* Stops a running timer; stopping one that is not running succeeds. 1 on success. */
    int32_t (*StopTimer)(KrtHandle timer); /* slot 196 */
} KrtWindowManager;

#ifdef __cplusplus
}
static_assert(sizeof(KrtWmEvent) == 40, "KrtWmEvent is 40 bytes");
static_assert(offsetof(KrtWmEvent, receiver) == 4, "receiver at byte 4");
static_assert(offsetof(KrtWmEvent, action) == 12, "action at byte 12");
static_assert(offsetof(KrtWmEvent, sender) == 16, "sender at byte 16");
static_assert(offsetof(KrtWmEvent, param) == 20, "parameter at byte 20");
static_assert(offsetof(KrtWmEvent, word) == 24, "word at byte 24");
KRT_CHECK_SLOT(KrtWindowManager, SendEvent, 40);
KRT_CHECK_SLOT(KrtWindowManager, SetErrorState, 44);
KRT_CHECK_SLOT(KrtWindowManager, CreateTimer, 184);
KRT_CHECK_SLOT(KrtWindowManager, StartTimer, 188);
KRT_CHECK_SLOT(KrtWindowManager, DestroyTimer, 192);
KRT_CHECK_SLOT(KrtWindowManager, StopTimer, 196);
#endif

#endif
