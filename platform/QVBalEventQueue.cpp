/*
 * The engine event queue: one module-wide priority queue run in slices when the window
 * manager delivers the module's user event, and the sender contexts events run in.
 */
#include "platform/QVBalEvent.h"

#include "krt/KrtTaskService.h"
#include "platform/QVBalClock.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalService.h"

#include <string.h>

#define QVBAL_MAX_CONTEXTQUEUE_SIZE 10

/* Queue state. */
static struct {
    uint8_t sequence;
    int32_t pendingUserEvent; /* 0: none */
    int exposePending;
    int engineBusy;
    int singleEventMode;
    BalEvent* head;
    BalEvent* tail;
    int32_t count;
    QVBalTimeOfDay start;
    QVBalEventCallbacks callbacks;
    uint32_t budgetMs;
} g_qvbalQueue = { 0, 0, 0, 0, 0, 0, 0, 0, { 0, 0 }, {}, QVBAL_DEFAULT_QUEUE_BUDGET_MS };

/* Sender-context stack. */
static int32_t g_qvbalContextStack[QVBAL_MAX_CONTEXTQUEUE_SIZE] = { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
static int gQVBalContextIdx;
static int g_qvbalSkipStopContext;

/* The window manager, or null. */
static const KrtWindowManager* QVBalWm(void)
{
    return QVBAL_GROUP(KrtWindowManager, KRT_GROUP_WINDOW_MANAGER);
}

/* The priority of an event type (the same rule for every application). */
static uint8_t QVBalPriorityOfType(uint8_t type)
{
    switch (type) {
    case 10:
    case 11:
    case 14:
    case 15:
    case 16:
    case 20:
    case 24:
        return 4;
    case 0:
        return 3;
    case 21:
        return 1;
    case 9:
        return 0;
    default:
        return 2;
    }
}

/* True for a queued browser expose. */
static int QVBalIsBrowserExpose(const BalEvent* event)
{
    return event->appId == BAL_APPID_BROWSER && event->type == BAL_EVENT_BROWSER_EXPOSE;
}

/* Sets the expose-pending marker from what is queued. */
static void QVBalUpdateExposePending(void)
{
    g_qvbalQueue.exposePending = 0;
    for (BalEvent* e = g_qvbalQueue.head; e; e = e->next) {
        if (QVBalIsBrowserExpose(e)) {
            g_qvbalQueue.exposePending = 1;
            return;
        }
    }
}

/* Frees an event and its data block. */
static void __QVBalFreeEvent(BalEvent* event)
{
    if (!event)
        return;
    QVBalMemFree(event->data);
    QVBalMemFree(event);
}

/* Inserts an event by priority: priority 4 at the head, others before the first lower one. */
static void QVBalInsertEvent(BalEvent* event)
{
    if (!g_qvbalQueue.head) {
        g_qvbalQueue.head = g_qvbalQueue.tail = event;
        return;
    }
    if (event->priority == 4) {
        event->next = g_qvbalQueue.head;
        g_qvbalQueue.head = event;
        return;
    }
    BalEvent* previous = 0;
    for (BalEvent* e = g_qvbalQueue.head; e; previous = e, e = e->next) {
        if (e->priority < event->priority) {
            event->next = e;
            if (previous)
                previous->next = event;
            else
                g_qvbalQueue.head = event;
            return;
        }
    }
    g_qvbalQueue.tail->next = event;
    g_qvbalQueue.tail = event;
}

/* Posts an event; 1 when queued, 0 when refused (its data is then freed). */
int32_t QVBalSendEvent(uint8_t appId, uint8_t type, void* data, intptr_t param1, intptr_t param2, void* owner)
{
    if (g_qvbalQueue.count >= QVBAL_EVENT_QUEUE_LIMIT) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalSendEvent() Event Queue overflow \n");
        QVBalMemFree(data);
        return 0;
    }
    BalEvent* event = (BalEvent*)QVBalMemCalloc(1, sizeof(BalEvent));
    if (!event) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalSendEvent: MemAlloc failed\n");
        QVBalMemFree(data);
        return 0;
    }
    event->type = type;
    event->data = data;
    event->appId = appId;
    event->param1 = param1;
    event->param2 = param2;
    event->owner = owner;
    event->senderContext = type == BAL_EVENT_BROWSER_EXIT_ENGINE ? QVBalGetEngineSenderContext() : QVBalGetSenderContext();
    event->sequence = g_qvbalQueue.sequence++;
    event->priority = QVBalPriorityOfType(type);
    QVBalInsertEvent(event);
    g_qvbalQueue.count++;
    if (QVBalIsBrowserExpose(event))
        g_qvbalQueue.exposePending = 1;
    QVBalRequestEventExecution();
    return 1;
}

/* Unlinks and frees every queued event the predicate selects; returns how many. */
static int QVBalRemoveMatching(int (*match)(const BalEvent*, uint8_t, uint8_t, void*), uint8_t appId, uint8_t type,
    void* owner)
{
    int removed = 0;
    BalEvent* previous = 0;
    BalEvent* e = g_qvbalQueue.head;
    while (e) {
        BalEvent* next = e->next;
        if (match(e, appId, type, owner)) {
            if (previous)
                previous->next = next;
            else
                g_qvbalQueue.head = next;
            if (g_qvbalQueue.tail == e)
                g_qvbalQueue.tail = previous;
            g_qvbalQueue.count--;
            __QVBalFreeEvent(e);
            ++removed;
        } else {
            previous = e;
        }
        e = next;
    }
    return removed;
}

/* True for an event of that application, type and owner. */
static int QVBalMatchEvent(const BalEvent* e, uint8_t appId, uint8_t type, void* owner)
{
    return e->appId == appId && e->type == type && e->owner == owner;
}

/* True for an event of that owner. */
static int QVBalMatchOwner(const BalEvent* e, uint8_t, uint8_t, void* owner)
{
    return e->owner == owner;
}

/* Removes every queued event of that application, type and owner. */
void QVBalRemoveEvent(uint8_t appId, uint8_t type, void* owner)
{
    QVBalRemoveMatching(QVBalMatchEvent, appId, type, owner);
    QVBalUpdateExposePending();
}

/* Removes every queued event of an owner; an emptied queue forgets the pending user event. */
void QVBalRemoveEventsByOwner(void* owner)
{
    QVBalRemoveMatching(QVBalMatchOwner, 0, 0, owner);
    if (g_qvbalQueue.count == 0)
        g_qvbalQueue.pendingUserEvent = 0;
    QVBalUpdateExposePending();
}

/* Frees every queued event without running it. */
void QVBalFlushEventQueue(void)
{
    BalEvent* e = g_qvbalQueue.head;
    while (e) {
        BalEvent* next = e->next;
        __QVBalFreeEvent(e);
        e = next;
    }
    g_qvbalQueue.head = g_qvbalQueue.tail = 0;
    g_qvbalQueue.count = 0;
    g_qvbalQueue.pendingUserEvent = 0;
    g_qvbalQueue.exposePending = 0;
}

/* Empties the queue state at attach (nothing can be queued before it). */
void QVBalInitEventQueue(void)
{
    g_qvbalQueue.head = g_qvbalQueue.tail = 0;
    g_qvbalQueue.count = 0;
    g_qvbalQueue.pendingUserEvent = 0;
}

/* Copies each non-null entry over the registered one. */
void QVBalRegisterEventCallbacks(const QVBalEventCallbacks* table)
{
    if (!table)
        return;
    QVBalEventCallbacks* r = &g_qvbalQueue.callbacks;
#define QVBAL_TAKE(field) \
    if (table->field)     \
    r->field = table->field
    QVBAL_TAKE(rmEvent);
    QVBAL_TAKE(expose);
    QVBAL_TAKE(outOfMemory);
    QVBAL_TAKE(openNewWindow);
    QVBAL_TAKE(deferredLoad);
    QVBAL_TAKE(collectGarbage);
    QVBAL_TAKE(event16);
    QVBAL_TAKE(reload);
    QVBAL_TAKE(smartLinkUpdate);
    QVBAL_TAKE(reserved9);
    QVBAL_TAKE(exitEngine);
    QVBAL_TAKE(loadCleanup);
    QVBAL_TAKE(autotestStep);
    QVBAL_TAKE(abortLoad);
    QVBAL_TAKE(controlNotify);
#undef QVBAL_TAKE
}

/* Sets the time budget or single-event mode; returns 1. */
int32_t QVBalSetMaxQueueExecutionTime(uint32_t ms)
{
    QVBalDebug(QVBAL_TRACE_ERROR, "QVBalSetMaxQueueExecutionTime() called. [%d ms] \n", (int)ms);
    if (ms < 10) {
        g_qvbalQueue.singleEventMode = 1;
        return 1;
    }
    g_qvbalQueue.budgetMs = ms < QVBAL_MAX_QUEUE_BUDGET_MS ? ms : QVBAL_MAX_QUEUE_BUDGET_MS;
    g_qvbalQueue.singleEventMode = 0;
    return 1;
}

/* The time budget in milliseconds. */
uint32_t QVBalGetMaxQueueExecutionTime(void)
{
    return g_qvbalQueue.budgetMs;
}

/* Whether each delivery runs exactly one event. */
int QVBalIsSingleEventMode(void)
{
    return g_qvbalQueue.singleEventMode;
}

/* Number of queued events. */
int32_t QVBalGetEventCount(void)
{
    return g_qvbalQueue.count;
}

/* The engine-busy flag. */
int QVBalIsEngineBusy(void)
{
    return g_qvbalQueue.engineBusy;
}

/* Sets the engine-busy flag; clearing it requests a queue run. */
void QVBalSetEngineBusy(int flag)
{
    g_qvbalQueue.engineBusy = flag ? 1 : 0;
    if (!flag)
        QVBalRequestEventExecution();
}

/* True while a browser expose is queued. */
int QVBalIsExposePending(void)
{
    return g_qvbalQueue.exposePending;
}

/* The pending user-event handle, 0 when none. */
int32_t __QVBalGetPendingUserEvent(void)
{
    return g_qvbalQueue.pendingUserEvent;
}

/* Sets the pending user-event handle. */
void __QVBalSetPendingUserEvent(int32_t handle)
{
    g_qvbalQueue.pendingUserEvent = handle;
}

/* Sends the user event to the module's handler unless one is pending. */
void QVBalRequestEventExecution(void)
{
    if (g_qvbalQueue.pendingUserEvent)
        return;
    const KrtWindowManager* wm = QVBalWm();
    if (!wm || !wm->SendEvent)
        return;
    KrtWmEvent event;
    memset(&event, 0, sizeof(event));
    event.code = QVBAL_USER_EVENT_CODE;
    event.receiver = QVBalGetEventHandler();
    event.action = 1;
    event.sender = wm->GetCurrentEventHandler ? wm->GetCurrentEventHandler() : KRT_INVALID_HANDLE;
    event.param = 1;
    event.word = 1;
    int32_t handle = wm->SendEvent(&event);
    if (handle > 0)
        g_qvbalQueue.pendingUserEvent = handle;
}

/* Runs one event: in its sender's context, by application and type; then frees it. */
static void _QVBalExecuteEvent(BalEvent* event)
{
    QVBalEventCallbacks* cb = &g_qvbalQueue.callbacks;
    QVBalDebug(QVBAL_TRACE_EVENT, "_QVBalExecuteEvent() event = <%d> , appId = <%d>\n", event->type, event->appId);
    if (!QVBalIsValidEventHandler(event->senderContext)) {
        __QVBalFreeEvent(event);
        return;
    }
    QVBalStartSenderContext(event->senderContext);
    int exitEngine = 0;
    if (event->appId == BAL_APPID_RM) {
        if (cb->rmEvent)
            cb->rmEvent(event);
    } else if (event->appId == BAL_APPID_BROWSER) {
        switch (event->type) {
        case BAL_EVENT_BROWSER_EXPOSE:
            g_qvbalQueue.exposePending = 0;
            QVBalUpdateExposePending();
            QVBalDebug(QVBAL_TRACE_DEBUG, "_QVBalExecuteEvent: BAL_EVENT_BROWSER_EXPOSE Event recieved \n");
            if (cb->expose)
                cb->expose(event->data, event->owner);
            break;
        case BAL_EVENT_VIEW_EXPOSE:
            QVBalDebug(QVBAL_TRACE_DEBUG, "_QVBalExecuteEvent: BAL_EVENT_BROWSER_EXPOSE Event recieved \n");
            if (cb->expose)
                cb->expose(event->data, event->owner);
            break;
        case BAL_EVENT_OUT_OF_MEMORY:
            QVBalDebug(QVBAL_TRACE_ERROR, "_QVBalExecuteEvent: BAL_EVENT_OUT_OF_MEMORY Event recieved \n");
            if (cb->outOfMemory)
                cb->outOfMemory();
            break;
        case BAL_EVENT_RENDERING_COMPLETE:
            QVBalDebug(QVBAL_TRACE_ERROR, "_QVBalExecuteEvent: BAL_EVENT_RENDERING_COMPLETE event\n");
            break;
        case BAL_EVENT_RELOAD:
            QVBalDebug(QVBAL_TRACE_ERROR, "_QVBalExecuteEvent: BAL_EVENT_RELOAD Event recieved \n");
            if (cb->reload)
                cb->reload(event->owner);
            break;
        case BAL_EVENT_ABORT_LOAD:
            if (cb->abortLoad)
                cb->abortLoad(event->owner);
            break;
        case BAL_EVENT_JS_COLLECT_GARBAGE:
            QVBalDebug(QVBAL_TRACE_ERROR, "_QVBalExecuteEvent: BAL_EVENT_JS_COLLECT_GARBAGE Event recieved \n");
            if (cb->collectGarbage)
                cb->collectGarbage();
            break;
        case BAL_EVENT_RESERVED_16:
            if (cb->event16)
                cb->event16(event->owner);
            break;
        case BAL_EVENT_DEFERRED_LOAD:
            if (cb->deferredLoad)
                cb->deferredLoad(event->owner);
            break;
        case BAL_EVENT_OPEN_NEW_WINDOW:
            if (cb->openNewWindow)
                cb->openNewWindow(event->data, event->owner);
            QVBalDebug(QVBAL_TRACE_ERROR, "_QVBalExecuteEvent: BAL_EVENT_OPEN_NEW_WINDOW Event recieved \n");
            break;
        case BAL_EVENT_BROWSER_EXIT_ENGINE:
            if (cb->exitEngine)
                cb->exitEngine(event->owner);
            exitEngine = 1;
            break;
        case BAL_EVENT_SMARTLINK_UPDATE:
            if (cb->smartLinkUpdate)
                cb->smartLinkUpdate(event->owner, event->param1);
            break;
        case BAL_EVENT_LOAD_CLEANUP:
            if (cb->loadCleanup)
                cb->loadCleanup(event->owner);
            break;
        case BAL_EVENT_AUTOTEST_STEP:
            if (cb->autotestStep)
                cb->autotestStep(event->owner);
            break;
        case BAL_EVENT_CONTROL_NOTIFY:
            if (cb->controlNotify)
                cb->controlNotify(event->owner, event->param1);
            break;
        default:
            /* 19 is reserved; types outside 9 to 24 run nothing. */
            break;
        }
    }
    __QVBalFreeEvent(event);
    if (exitEngine)
        QVBalMemExit();
    QVBalStopSenderContext();
}

/* Takes the head event and runs it with the busy flag set; 0 when the queue was empty. */
static int __QVBalProcessOneEvent(void)
{
    g_qvbalQueue.engineBusy = 1;
    if (g_qvbalQueue.count == 0)
        return 0;
    BalEvent* event = g_qvbalQueue.head;
    g_qvbalQueue.head = event->next;
    if (!g_qvbalQueue.head)
        g_qvbalQueue.tail = 0;
    event->next = 0;
    g_qvbalQueue.count--;
    _QVBalExecuteEvent(event);
    return 1;
}

/* Milliseconds from the slice's start to now. */
static int32_t QVBalElapsedSinceStart(void)
{
    QVBalTimeOfDay now;
    memset(&now, 0, sizeof(now));
    QVBalGetQueueTime(&now);
    return (int32_t)(now.seconds - g_qvbalQueue.start.seconds) * 1000
        + (now.milliseconds - g_qvbalQueue.start.milliseconds);
}

/* Runs one slice: at most 16 events, one in single-event mode, within the time budget. */
void _QVBalProcessEventsInternal(void)
{
    g_qvbalQueue.pendingUserEvent = 0;
    memset(&g_qvbalQueue.start, 0, sizeof(g_qvbalQueue.start));
    QVBalGetQueueTime(&g_qvbalQueue.start);
    if (g_qvbalQueue.engineBusy) {
        QVBalDebug(QVBAL_TRACE_EVENT, "_QVBalProcessEventsInternal() after true");
        return;
    }
    for (int left = QVBAL_EVENTS_PER_SLICE; left > 0;) {
        __QVBalProcessOneEvent();
        if (g_qvbalQueue.count == 0) {
            QVBalDebug(QVBAL_TRACE_EVENT, "_QVBalProcessEventsInternal() before true");
            g_qvbalQueue.engineBusy = 0;
            return;
        }
        --left;
        if (g_qvbalQueue.singleEventMode || left == 0)
            break;
        if (QVBalElapsedSinceStart() > (int32_t)g_qvbalQueue.budgetMs)
            break;
    }
    QVBalSetEngineBusy(0);
    QVBalDebug(QVBAL_TRACE_EVENT, "_QVBalProcessEventsInternal() after true");
}

/* Every event records and restores a sender context. */
int QVBalIsSenderContextEnabled(void)
{
    return 1;
}

/* The current handler; an invalid one is reported and returned anyway. */
int32_t QVBalGetSenderContext(void)
{
    const KrtWindowManager* wm = QVBalWm();
    int32_t current = wm && wm->GetCurrentEventHandler ? wm->GetCurrentEventHandler() : KRT_INVALID_HANDLE;
    if (!QVBalIsValidEventHandler(current))
        QVBalDebugNeverGetHere();
    return current;
}

/* Makes the module's own handler current and returns it. */
int32_t QVBalGetEngineSenderContext(void)
{
    const KrtWindowManager* wm = QVBalWm();
    int32_t handler = QVBalGetEventHandler();
    if (wm && wm->SetCurrentEventHandler && handler != KRT_INVALID_HANDLE)
        wm->SetCurrentEventHandler(handler);
    return handler;
}

/* Enters a handler's context: saves the current handler and task, makes the handler current. */
void QVBalStartSenderContext(int32_t handler)
{
    const KrtWindowManager* wm = QVBalWm();
    if (!QVBalIsValidEventHandler(handler)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalStartSenderContext: WmIsEventHandlerValid() failed.\n");
        g_qvbalSkipStopContext = 1;
        return;
    }
    if (gQVBalContextIdx >= QVBAL_MAX_CONTEXTQUEUE_SIZE || gQVBalContextIdx < 0) {
        QVBalAssert(QVBAL_ASSERT_LEVEL_0, "ASSERTION_ASSERT",
            "gQVBalContextIdx < MAX_CONTEXTQUEUE_SIZE && gQVBalContextIdx >= 0", __FILE__, __LINE__);
        /* The stack keeps its 10 entries: no switch is made, and the matching stop is skipped. */
        g_qvbalSkipStopContext = 1;
        return;
    }
    g_qvbalSkipStopContext = 0;
    g_qvbalContextStack[gQVBalContextIdx++] = wm->GetCurrentEventHandler();
    const KrtTaskService* task = QVBAL_GROUP(KrtTaskService, KRT_GROUP_TASK);
    if (task && task->PushTaskContext)
        task->PushTaskContext(wm->GetEventHandlerTask ? wm->GetEventHandlerTask(handler) : 0);
    wm->SetCurrentEventHandler(handler);
}

/* Leaves the context entered last: restores the saved handler and task. */
int QVBalStopSenderContext(void)
{
    if (g_qvbalSkipStopContext) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalStopSenderContext: Skip StopSenderContext.\n");
        g_qvbalSkipStopContext = 0;
        return 0;
    }
    if (gQVBalContextIdx <= 0 || gQVBalContextIdx > QVBAL_MAX_CONTEXTQUEUE_SIZE) {
        QVBalAssert(QVBAL_ASSERT_LEVEL_0, "ASSERTION_ASSERT",
            "gQVBalContextIdx < MAX_CONTEXTQUEUE_SIZE && gQVBalContextIdx >= 0", __FILE__, __LINE__);
        return 0;
    }
    const KrtWindowManager* wm = QVBalWm();
    int32_t saved = g_qvbalContextStack[--gQVBalContextIdx];
    g_qvbalContextStack[gQVBalContextIdx] = -1;
    if (wm && wm->SetCurrentEventHandler)
        wm->SetCurrentEventHandler(saved);
    const KrtTaskService* task = QVBAL_GROUP(KrtTaskService, KRT_GROUP_TASK);
    if (task && task->PopTaskContext)
        task->PopTaskContext();
    return 1;
}

/* The window manager's validity test. */
int QVBalIsValidEventHandler(int32_t handler)
{
    const KrtWindowManager* wm = QVBalWm();
    return wm && wm->IsEventHandlerValid && handler != KRT_INVALID_HANDLE && wm->IsEventHandlerValid(handler) == 1;
}
