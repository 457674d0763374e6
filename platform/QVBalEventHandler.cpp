/*
 * The module's window-manager handler group and handler "QVBalEvent": data-connection events
 * go to the network layer, the user event runs the engine event queue.
 */
#include "platform/QVBalEvent.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalProto.h"
#include "platform/QVBalService.h"
#include "platform/QVBalString.h"

#include <string.h>

#define QVBAL_MAX_HANDLER_LIST 150

/* Handler state: the table (built once), the group record and the handles. */
static QVBalEventHandlerRange g_qvbalHandlerTable[QVBAL_EVENT_HANDLER_TABLE_SIZE];
static int g_qvbalHandlerTableCount;
static KrtWmGroupInfo g_qvbalGroupInfo;

/* The window manager, or null. */
static const KrtWindowManager* QVBalWm(void)
{
    return QVBAL_GROUP(KrtWindowManager, KRT_GROUP_WINDOW_MANAGER);
}

/* Accepts and ignores an event; returns 1. */
static int32_t QVBalEvIgnore(KrtHandle, KrtWmEvent*)
{
    return 1;
}

/* Hands a data-connection event of a kind to the network layer; returns 1. */
static int32_t QVBalEvProto(KrtWmEvent* event, uint8_t kind)
{
    QVBalProtoEvent proto;
    memset(&proto, 0, sizeof(proto));
    proto.kind = kind;
    proto.value = event->param;
    proto.protocol = event->word;
    if (kind == QVBAL_PROTOEVT_STOPPED)
        proto.error = event->sender;
    QVBalProtoNotifyEvent(&proto);
    return 1;
}

/* Data connection starting; returns 1. */
static int32_t QVBalEvProtoStarting(KrtHandle, KrtWmEvent* event)
{
    return QVBalEvProto(event, QVBAL_PROTOEVT_STARTING);
}

/* Data connection started; returns 1. */
static int32_t QVBalEvProtoStarted(KrtHandle, KrtWmEvent* event)
{
    return QVBalEvProto(event, QVBAL_PROTOEVT_STARTED);
}

/* Data connection stopping; returns 1. */
static int32_t QVBalEvProtoStopping(KrtHandle, KrtWmEvent* event)
{
    return QVBalEvProto(event, QVBAL_PROTOEVT_STOPPING);
}

/* Data connection stopped; returns 1. */
static int32_t QVBalEvProtoStopped(KrtHandle, KrtWmEvent* event)
{
    return QVBalEvProto(event, QVBAL_PROTOEVT_STOPPED);
}

/* Data connection suspended; returns 1. */
static int32_t QVBalEvProtoSuspend(KrtHandle, KrtWmEvent* event)
{
    return QVBalEvProto(event, QVBAL_PROTOEVT_SUSPEND);
}

/* Data connection resumed; returns 1. */
static int32_t QVBalEvProtoResume(KrtHandle, KrtWmEvent* event)
{
    return QVBalEvProto(event, QVBAL_PROTOEVT_RESUME);
}

/* Adds one range to the table, keeping room for the end entry; 0 when it is full. */
static int QVBalAddHandlerRange(uint16_t first, uint16_t last, KrtWmEventHandlerFn handler)
{
    int elemCount = QVBAL_EVENT_HANDLER_TABLE_SIZE - 1;
    if (g_qvbalHandlerTableCount >= elemCount) {
        QVBalAssert(QVBAL_ASSERT_LEVEL_0, "ASSERTION_ASSERT", "_i < _elemCount", __FILE__, __LINE__);
        return 0;
    }
    QVBalEventHandlerRange* r = &g_qvbalHandlerTable[g_qvbalHandlerTableCount++];
    r->first = first;
    r->last = last;
    r->handler = handler;
    g_qvbalHandlerTable[g_qvbalHandlerTableCount].first = 0xFFFF;
    g_qvbalHandlerTable[g_qvbalHandlerTableCount].last = 0xFFFF;
    g_qvbalHandlerTable[g_qvbalHandlerTableCount].handler = 0;
    return 1;
}

/* Builds the handler table once. */
static const QVBalEventHandlerRange* QVBalHandlerTable(void)
{
    if (g_qvbalHandlerTableCount)
        return g_qvbalHandlerTable;
    QVBalAddHandlerRange(512, 512, QVBalEvIgnore);
    QVBalAddHandlerRange(513, 513, QVBalEvIgnore);
    QVBalAddHandlerRange(1025, 1025, QVBalEvProtoStarting);
    QVBalAddHandlerRange(1026, 1026, QVBalEvProtoStarted);
    QVBalAddHandlerRange(1027, 1027, QVBalEvProtoStopping);
    QVBalAddHandlerRange(1028, 1028, QVBalEvProtoStopped);
    QVBalAddHandlerRange(1029, 1029, QVBalEvProtoSuspend);
    QVBalAddHandlerRange(1030, 1030, QVBalEvProtoResume);
    QVBalAddHandlerRange(0xF000, 0xFFF0, __QVBalEvUserEvent);
    return g_qvbalHandlerTable;
}

/* The handler name. */
const char* QVBalGetEventHandlerName(void)
{
    return QVBAL_EVENT_HANDLER_NAME;
}

/* The handler "QVBalEvent", or -1. */
int32_t QVBalGetEventHandler(void)
{
    const KrtWindowManager* wm = QVBalWm();
    if (!wm || !wm->GetEventHandlerByName)
        return KRT_INVALID_HANDLE;
    return wm->GetEventHandlerByName(QVBAL_EVENT_HANDLER_NAME);
}

/* Creates the group and handler unless they exist; 1 on success, 0 on failure. */
int QVBalCreateEventHandler(void)
{
    QVBalDebug(QVBAL_TRACE_EVENT, "QVBalCreateEventHandler called\n");
    const KrtWindowManager* wm = QVBalWm();
    if (!wm)
        return 0;
    const QVBalEventHandlerRange* table = QVBalHandlerTable();
    KrtHandle group = wm->GetEHGroupByName(QVBAL_EVENT_HANDLER_NAME);
    if (group != KRT_INVALID_HANDLE)
        return 1;
    QVBalStrCopy(g_qvbalGroupInfo.name, sizeof(g_qvbalGroupInfo.name), QVBAL_EVENT_HANDLER_NAME);
    g_qvbalGroupInfo.reserved = 0;
    g_qvbalGroupInfo.table = table;
    group = wm->CreateEHGroup(&g_qvbalGroupInfo);
    if (group == KRT_INVALID_HANDLE) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalCreateEventHandler: Failed to create EHGroup. \n");
        return 0;
    }
    if (wm->GetEventHandlerByName(QVBAL_EVENT_HANDLER_NAME) != KRT_INVALID_HANDLE)
        return 1;
    KrtHandle handler = wm->CreateEventHandler(QVBAL_EVENT_HANDLER_NAME, g_qvbalGroupInfo.reserved, table, group, 2,
        0x111104, 0, 0);
    if (handler == KRT_INVALID_HANDLE) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalCreateEventHandler: Failed to create EventHandler\n");
        return 0;
    }
    return 1;
}

/* Destroys the group's other handlers from the last listed to the first, then the module's own
 * handler and the group; 1 on success, 0 when the group or its list cannot be had. */
int QVBalDestroyEventHandler(void)
{
    const KrtWindowManager* wm = QVBalWm();
    if (!wm)
        return 0;
    KrtHandle own = wm->GetEventHandlerByName(QVBAL_EVENT_HANDLER_NAME);
    QVBalDebug(QVBAL_TRACE_EVENT, "QVBalDestroyEventHandler : called\n");
    KrtHandle group = wm->GetEHGroupByName(QVBAL_EVENT_HANDLER_NAME);
    if (group == KRT_INVALID_HANDLE) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalDestroyEventHandler: WmGetEHGroupByName() is INVALID_HOBJ\n");
        wm->SetErrorState(0);
        return 0;
    }
    KrtHandle list[QVBAL_MAX_HANDLER_LIST];
    for (int i = 0; i < QVBAL_MAX_HANDLER_LIST; ++i)
        list[i] = KRT_INVALID_HANDLE;
    if (!wm->EnumerateEventHandlersInGroup(group, list, QVBAL_MAX_HANDLER_LIST)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalDestroyEventHandler: WmEnumerateEventHandlersInGroup return FALSE\n");
        wm->SetErrorState(0);
        return 0;
    }
    int listed = 0;
    while (listed < QVBAL_MAX_HANDLER_LIST && list[listed] != KRT_INVALID_HANDLE)
        ++listed;
    for (int i = listed - 1; i >= 0; --i) {
        if (list[i] != own)
            wm->DestroyEventHandler(list[i]);
    }
    if (own != KRT_INVALID_HANDLE)
        wm->DestroyEventHandler(own);
    wm->DestroyEHGroup(group);
    return 1;
}

/* The user-event range: 0xF016 runs the queue command, other codes are accepted. */
int32_t __QVBalEvUserEvent(KrtHandle context, KrtWmEvent* event)
{
    QVBalDebug(QVBAL_TRACE_EVENT, "__QVBalEvUserEvent: Called.\n");
    if (event && event->code == QVBAL_USER_EVENT_CODE)
        QVBalExecuteCommand(context, event);
    return 1;
}

/* Action 1 with parameter 1 runs one queue slice; returns 1 (0 for a null event). */
int32_t QVBalExecuteCommand(KrtHandle, KrtWmEvent* event)
{
    if (!event) {
        QVBalAssert(QVBAL_ASSERT_LEVEL_1, "ASSERTION_REQUIRE", "pEvent", __FILE__, __LINE__);
        return 0;
    }
    QVBalDebug(QVBAL_TRACE_EVENT, "QVBalExecuteCommand: Execute Event received!\n");
    if (event->action != 1) {
        QVBalDebug(QVBAL_TRACE_EVENT, "QVBalExecuteCommand: Not Support Action Value!\n");
        return 1;
    }
    if (event->param == 1) {
        QVBalDebug(QVBAL_TRACE_EVENT, "QVBalExecuteCommand: Request for Event Execution!\n");
        _QVBalProcessEventsInternal();
    }
    return 1;
}
