/*
 * Module entry, dispatcher, attach and detach order, and the exported interface table.
 */
#include "platform/QVBalModule.h"

#include "krt/KrtDebugService.h"
#include "krt/KrtModuleService.h"
#include "krt/KrtTaskService.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalRmConfig.h"
#include "platform/QVBalService.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>

/* Module globals: set by the entry. */
static const KrtServiceTable* g_qvbalServiceTable;
static int32_t g_qvbalModuleId;

/* The exported interface object and its table; both live for the module's life. */
static WebkitModuleInterface g_webkitInterface;
static WebkitModuleObject g_webkitObject;

/* The entries of the higher layers, as the module registered them. */
static QVBalModuleEntries g_qvbalEntries;

/* Stores the table and module id. */
void QVBalSetServiceTable(const KrtServiceTable* table, int32_t moduleId)
{
    g_qvbalServiceTable = table;
    g_qvbalModuleId = moduleId;
}

/* The stored service table, or null. */
const KrtServiceTable* QVBalGetServiceTable(void)
{
    return g_qvbalServiceTable;
}

/* The module id. */
int32_t QVBalGetModuleId(void)
{
    return g_qvbalModuleId;
}

/* Copies the registered entries; null clears them. */
void QVBalModuleSetEntries(const QVBalModuleEntries* entries)
{
    static const QVBalModuleEntries none = {};
    g_qvbalEntries = entries ? *entries : none;
}

/* The function table of a group, or null. */
const void* QVBalGetGroup(int index)
{
    return KrtServiceGroup(g_qvbalServiceTable, index);
}

/* The work of the module entry DllBaseInit (module/QVBalEntry.cpp): stores the table and id and
 * returns the dispatcher. Static constructors have already run: the loader runs them before
 * the host can reach the entry. */
WebkitDispatchFunction QVBalModuleEntry(const KrtServiceTable* serviceTable, int32_t moduleId)
{
    QVBalSetServiceTable(serviceTable, moduleId);
    QVBalDebug(QVBAL_TRACE_ERROR, "Webkit's DllBaseInit called. Value assigned to pDllBaseEcomFactory = %d",
        (int)(intptr_t)serviceTable);
    return WebkitDispatch;
}

/* Runs the dispatcher between the entry and exit traces; returns 1. */
int32_t WebkitDispatch(int32_t code)
{
    QVBalDebug(QVBAL_TRACE_ERROR, "WebkitDispatch Enter.... \n");
    WebkitDispatchInternal(code);
    QVBalDebug(QVBAL_TRACE_ERROR, "WebkitDispatch Exit.... \n");
    return 1;
}

/* Attach steps of the platform layer; their results are traced by each step, not tested. */
void QVBalInit(void)
{
    QVBalMemInit();
    QVBalRmInitHeaderConfig();
    QVBalCreateEventHandler();
    QVBalInitEventQueue();
}

/* Detach steps of the platform layer. */
void QVBalExit(void)
{
    QVBalFlushEventQueue();
    QVBalDestroyEventHandler();
    QVBalRmExitHeaderConfig();
}

/* 0 attach, 1 detach; returns the registration or unregistration result, 0 for other codes. */
int32_t WebkitDispatchInternal(int32_t code)
{
    switch (code) {
    case WEBKIT_DISPATCH_ATTACH:
        QVBalInit();
        if (g_qvbalEntries.RmInit)
            g_qvbalEntries.RmInit();
        return __WebkitConstruct();
    case WEBKIT_DISPATCH_DETACH:
        QVBalExit();
        if (g_qvbalEntries.RmFinal)
            g_qvbalEntries.RmFinal();
        return __WebkitDestruct();
    default:
        return 0;
    }
}

/* Increments the reference count; returns the new count. */
int32_t WebkitAddRef(WebkitModuleObject* object)
{
    if (!object)
        object = &g_webkitObject;
    return ++object->refCount;
}

/* Decrements the reference count; returns the new count. Nothing is freed. */
int32_t WebkitRelease(WebkitModuleObject* object)
{
    if (!object)
        object = &g_webkitObject;
    return --object->refCount;
}

/* Table entry of the time budget: 1 when the queue took the value. */
static int32_t WebkitSetMaxQueueExecutionTime(uint32_t milliseconds)
{
    return QVBalSetMaxQueueExecutionTime(milliseconds) == 1 ? 1 : 0;
}

/* libxml2's entries, with the table's plain pointer types. */
static xmlChar* WebkitXmlGetProp(const struct _xmlNode* node, const xmlChar* name)
{
    return xmlGetProp(node, name);
}

static int WebkitXmlStrcmp(const xmlChar* a, const xmlChar* b)
{
    return xmlStrcmp(a, b);
}

static xmlChar* WebkitXmlNodeListGetString(struct _xmlDoc* doc, const struct _xmlNode* list, int inLine)
{
    return xmlNodeListGetString(doc, list, inLine);
}

static struct _xmlDoc* WebkitXmlReadDoc(const xmlChar* text, const char* url, const char* encoding, int options)
{
    return xmlReadDoc(text, url, encoding, options);
}

static void WebkitXmlFreeDoc(struct _xmlDoc* doc)
{
    xmlFreeDoc(doc);
}

static struct _xmlNode* WebkitXmlDocGetRootElement(const struct _xmlDoc* doc)
{
    return xmlDocGetRootElement(doc);
}

/* Answers of the table entries whose layer registered nothing: "not available". */
static int32_t WebkitNoURI(const char*, void** out)
{
    if (out)
        *out = 0;
    return WEBKIT_NOT_AVAILABLE;
}

static int32_t WebkitNoLoadGroup(const char*, void** out)
{
    if (out)
        *out = 0;
    return WEBKIT_NOT_AVAILABLE;
}

static int32_t WebkitNoDestroyLoadGroup(void*)
{
    return WEBKIT_NOT_AVAILABLE;
}

static void* WebkitNoCookieStorage(const char*)
{
    return 0;
}

static int32_t WebkitNoControl(const char*, int32_t, int32_t, int32_t, int32_t, int32_t, void** out, int32_t,
    const char*, void*)
{
    if (out)
        *out = 0;
    return WEBKIT_NOT_AVAILABLE;
}

static int32_t WebkitNoDestroyControl(void*, int32_t)
{
    return 0;
}

static int32_t WebkitNoRmLoadGroup(const char*)
{
    return 0;
}

static int32_t WebkitNoDestroyRmLoadGroup(int32_t)
{
    return WEBKIT_NOT_AVAILABLE;
}

static int32_t WebkitNoControlCount(void)
{
    return 0;
}

static void WebkitNoFontLanguage(int32_t)
{
}

/* The exported interface object. */
WebkitModuleObject* QVBalGetModuleObject(void)
{
    return &g_webkitObject;
}

/* Fills the table and registers the interface object; returns the registration result. */
int32_t __WebkitConstruct(void)
{
    WebkitModuleInterface* t = &g_webkitInterface;
    t->AddRef = WebkitAddRef;
    t->Release = WebkitRelease;
    t->DispatchInternal = WebkitDispatchInternal;
    t->xmlGetProp = WebkitXmlGetProp;
    t->xmlStrcmp = WebkitXmlStrcmp;
    t->xmlNodeListGetString = WebkitXmlNodeListGetString;
    t->xmlReadDoc = WebkitXmlReadDoc;
    t->xmlFreeDoc = WebkitXmlFreeDoc;
    t->xmlDocGetRootElement = WebkitXmlDocGetRootElement;
    const QVBalModuleEntries* e = &g_qvbalEntries;
    t->CreateURI = e->CreateURI ? e->CreateURI : WebkitNoURI;
    t->CreateLoadGroup = e->CreateLoadGroup ? e->CreateLoadGroup : WebkitNoLoadGroup;
    t->DestroyLoadGroup = e->DestroyLoadGroup ? e->DestroyLoadGroup : WebkitNoDestroyLoadGroup;
    t->CreateCookieStorage = e->CreateCookieStorage ? e->CreateCookieStorage : WebkitNoCookieStorage;
    t->CreateIControl = e->CreateIControl ? e->CreateIControl : WebkitNoControl;
    t->DestroyIControl = e->DestroyIControl ? e->DestroyIControl : WebkitNoDestroyControl;
    t->CreateRmLoadGroup = e->CreateRmLoadGroup ? e->CreateRmLoadGroup : WebkitNoRmLoadGroup;
    t->DestroyRmLoadGroup = e->DestroyRmLoadGroup ? e->DestroyRmLoadGroup : WebkitNoDestroyRmLoadGroup;
    t->ControlCount = e->ControlCount ? e->ControlCount : WebkitNoControlCount;
    t->SetMaxQueueExecutionTime = WebkitSetMaxQueueExecutionTime;
    t->SetFontLanguage = e->SetFontLanguage ? e->SetFontLanguage : WebkitNoFontLanguage;
    g_webkitObject.table = t;
    QVBalDebug(QVBAL_TRACE_ERROR, "__WebkitConstruct called. Value assigned to pDllBaseEcomFactory=%d",
        (int)(intptr_t)&g_webkitObject);

    const KrtDebugService* debug = QVBAL_GROUP(KrtDebugService, KRT_GROUP_DEBUG);
    if (!debug || !debug->RegisterInterface)
        return 0;
    return debug->RegisterInterface(0, WEBKIT_MODULE_INTERFACE_ID, &g_webkitObject, WEBKIT_MODULE_INTERFACE_VERSION);
}

/* Unregisters the interface object; returns the unregistration result. */
int32_t __WebkitDestruct(void)
{
    QVBalDebug(QVBAL_TRACE_ERROR, "__WebkitDestruct Called\n");
    const KrtDebugService* debug = QVBAL_GROUP(KrtDebugService, KRT_GROUP_DEBUG);
    if (!debug || !debug->UnregisterInterface)
        return 0;
    return debug->UnregisterInterface(0, WEBKIT_MODULE_INTERFACE_ID);
}

/* Asks the host to unload the module inside the module's task context; returns 1. */
int32_t WebkitUnloadModule(void)
{
    QVBalDebug(QVBAL_TRACE_ERROR, "DID = %d", (int)g_qvbalModuleId);
    const KrtTaskService* task = QVBAL_GROUP(KrtTaskService, KRT_GROUP_TASK);
    const KrtModuleService* module = QVBAL_GROUP(KrtModuleService, KRT_GROUP_MODULE);
    if (task && task->PushTaskContext)
        task->PushTaskContext(g_qvbalModuleId);
    if (module && module->UnloadModule)
        module->UnloadModule(g_qvbalModuleId);
    if (task && task->PopTaskContext)
        task->PopTaskContext();
    return 1;
}
