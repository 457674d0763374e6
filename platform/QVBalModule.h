/*
 * The module entry, the dispatcher, attach and detach, and the exported interface table.
 */
#ifndef QVBAL_MODULE_H
#define QVBAL_MODULE_H

#include "krt/KrtServiceTable.h"
#include "qvb/WebkitModuleInterface.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The module's only export, defined in the module itself (module/QVBalEntry.cpp) so that the
 * linker keeps it visible: calls QVBalModuleEntry. */
WebkitDispatchFunction DllBaseInit(const KrtServiceTable* serviceTable, int32_t moduleId);
/* The entry's work: stores the service table and module id, returns the dispatcher. */
WebkitDispatchFunction QVBalModuleEntry(const KrtServiceTable* serviceTable, int32_t moduleId);
/* Runs the dispatcher; always 1. */
int32_t WebkitDispatch(int32_t code);
/* 0 attach (the registration result), 1 detach (the unregistration result), others 0. */
int32_t WebkitDispatchInternal(int32_t code);
int32_t __WebkitConstruct(void);
int32_t __WebkitDestruct(void);
/* Asks the host to unload the module; returns 1. */
int32_t WebkitUnloadModule(void);
int32_t WebkitAddRef(WebkitModuleObject* object);
int32_t WebkitRelease(WebkitModuleObject* object);
/* The exported interface object (registered under WEBKIT_MODULE_INTERFACE_ID on attach). */
WebkitModuleObject* QVBalGetModuleObject(void);

/* Attach and detach steps of the platform layer. */
void QVBalInit(void);
void QVBalExit(void);

/* The entries of the higher layers that the platform layer calls on attach and detach and
 * puts into the exported table. The module registers them before it can be attached; a null
 * member answers "not available" (WEBKIT_NOT_AVAILABLE, a null object or 0). */
typedef struct QVBalModuleEntries {
    int (*RmInit)(void); /* request manager start, step 2 of attach */
    int (*RmFinal)(void); /* request manager stop, step 2 of detach */
    int32_t (*CreateURI)(const char* url, void** out);
    int32_t (*CreateLoadGroup)(const char* appName, void** out);
    int32_t (*DestroyLoadGroup)(void* group);
    void* (*CreateCookieStorage)(const char* directory);
    int32_t (*CreateIControl)(const char* kind, int32_t parentWindow, int32_t x, int32_t y, int32_t width,
        int32_t height, void** out, int32_t noOwnWindow, const char* dataDirectory, void* parentControl);
    int32_t (*DestroyIControl)(void* control, int32_t deferred);
    int32_t (*CreateRmLoadGroup)(const char* appName);
    int32_t (*DestroyRmLoadGroup)(int32_t handle);
    int32_t (*ControlCount)(void);
    void (*SetFontLanguage)(int32_t language);
} QVBalModuleEntries;

/* Copies the entries the module registers (null clears them all); the exported table takes
 * them when it is filled on attach. */
void QVBalModuleSetEntries(const QVBalModuleEntries* entries);

#ifdef __cplusplus
}
#endif

#endif
