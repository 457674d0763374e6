/*
 * The module's exported interface: hosts and other modules find the interface object through
 * the debug service's registry under WEBKIT_MODULE_INTERFACE_ID and call its 20 functions.
 */
#ifndef WEBKIT_MODULE_INTERFACE_H
#define WEBKIT_MODULE_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WEBKIT_MODULE_INTERFACE_ID 0x1000076u
#define WEBKIT_MODULE_INTERFACE_VERSION 0x111104u
#define WEBKIT_MODULE_INTERFACE_SLOTS 20

/* Dispatcher codes. */
enum { WEBKIT_DISPATCH_ATTACH = 0,
    WEBKIT_DISPATCH_DETACH = 1 };

/* Result of the entries whose subsystem is not there. */
#define WEBKIT_NOT_AVAILABLE (-1)

typedef int32_t (*WebkitDispatchFunction)(int32_t code);

struct _xmlNode;
struct _xmlDoc;
typedef unsigned char xmlChar;

struct WebkitModuleObject;

typedef struct WebkitModuleInterface {
    int32_t (*AddRef)(struct WebkitModuleObject* object); /* 0: the new count */
    int32_t (*Release)(struct WebkitModuleObject* object); /* 1: the new count; nothing is freed */
    int32_t (*DispatchInternal)(int32_t code); /* 2 */
    xmlChar* (*xmlGetProp)(const struct _xmlNode* node, const xmlChar* name); /* 3 */
    int (*xmlStrcmp)(const xmlChar* a, const xmlChar* b); /* 4 */
    xmlChar* (*xmlNodeListGetString)(struct _xmlDoc* doc, const struct _xmlNode* list, int inLine); /* 5 */
    struct _xmlDoc* (*xmlReadDoc)(const xmlChar* text, const char* url, const char* encoding, int options); /* 6 */
    void (*xmlFreeDoc)(struct _xmlDoc* doc); /* 7 */
    struct _xmlNode* (*xmlDocGetRootElement)(const struct _xmlDoc* doc); /* 8 */
    /* 9: a loader URI object for a URL through *out; 1 or a failure code. */
    int32_t (*CreateURI)(const char* url, void** out);
    /* 10: a load group for an application name through *out; 1 or a failure code. */
    int32_t (*CreateLoadGroup)(const char* appName, void** out);
    int32_t (*DestroyLoadGroup)(void* group); /* 11 */
    /* 12: a cookie-storage object for a cookie directory, or null. */
    void* (*CreateCookieStorage)(const char* directory);
    /* 13: a browser control of a kind ("Browser" ...) through *out; 1 or a failure code. */
    int32_t (*CreateIControl)(const char* kind, int32_t parentWindow, int32_t x, int32_t y, int32_t width,
        int32_t height, void** out, int32_t noOwnWindow, const char* dataDirectory, void* parentControl);
    int32_t (*DestroyIControl)(void* control, int32_t deferred); /* 14 */
    /* 15: a request-manager client handle for a load group, 0 on failure. */
    int32_t (*CreateRmLoadGroup)(const char* appName);
    int32_t (*DestroyRmLoadGroup)(int32_t handle); /* 16 */
    int32_t (*ControlCount)(void); /* 17: live browser controls */
    int32_t (*SetMaxQueueExecutionTime)(uint32_t milliseconds); /* 18: 1 */
    void (*SetFontLanguage)(int32_t language); /* 19 */
} WebkitModuleInterface;

/* The interface object: the table pointer, a reserved word and the reference count. */
typedef struct WebkitModuleObject {
    const WebkitModuleInterface* table;
    int32_t reserved;
    int32_t refCount;
} WebkitModuleObject;

#ifdef __cplusplus
}
#endif

#endif
