/*
 * The engine's plug-in interface types: what a plug-in library and the engine hand each other.
 * Sizes follow the host's pointers; every table carries its own size and version.
 */
#ifndef ENGINE_NPAPI_H
#define ENGINE_NPAPI_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Holds one of the NPERR_ values below; the width is part of the binary interface with plug-in
   libraries. */
typedef int16_t NPError;
typedef int16_t NPReason;
/* One byte, used in the stream and URL calls, whereas the script object functions use bool. */
typedef uint8_t NPBool;
typedef char* NPMIMEType;

/* Zero is success, so results are compared with NPERR_NO_ERROR. The numbers cross the library
   boundary and must not be reassigned. */
enum {
    NPERR_NO_ERROR = 0,
    NPERR_GENERIC_ERROR = 1,
    NPERR_INVALID_INSTANCE_ERROR = 2,
    NPERR_INVALID_FUNCTABLE_ERROR = 3,
    NPERR_MODULE_LOAD_FAILED_ERROR = 4,
    NPERR_OUT_OF_MEMORY_ERROR = 5,
    NPERR_INVALID_PLUGIN_ERROR = 6,
    NPERR_INVALID_PLUGIN_DIR_ERROR = 7,
    NPERR_INCOMPATIBLE_VERSION_ERROR = 8,
    NPERR_INVALID_PARAM = 9,
    NPERR_INVALID_URL = 10,
    NPERR_FILE_NOT_FOUND = 11,
    NPERR_NO_DATA = 12,
    NPERR_STREAM_NOT_SEEKABLE = 13
};

/* Why a stream ended, as passed to destroystream and urlnotify. A view that stops with open
   streams ends them with NPRES_USER_BREAK. */
enum { NPRES_DONE = 0,
    NPRES_NETWORK_ERR = 1,
    NPRES_USER_BREAK = 2 };
/* A plug-in picks one of these through the stype argument of newstream. The two file modes lead to
   a call of asfile with the name of a local file. */
enum { NP_NORMAL = 1,
    NP_SEEK = 2,
    NP_ASFILE = 3,
    NP_ASFILEONLY = 4 };
/* The mode argument of newp. The view passes NP_EMBED, for a plug-in that is part of a page. */
enum { NP_EMBED = 1,
    NP_FULL = 2 };
enum { NP_VERSION_MINOR = 20 };

/* The address of this record identifies the instance in the calls of both sides, so it must not
   move while the instance lives. Each side leaves the other's pointer alone. */
typedef struct _NPP {
    void* pdata; /* the plug-in's */
    void* ndata; /* the engine's */
} NPP_t;
typedef NPP_t* NPP;

/* Describes one stream to the plug-in; the same record is passed to each call about that stream,
   and each side has a pointer of its own in it. */
typedef struct _NPStream {
    void* pdata;
    void* ndata;
    const char* url;
    /* The length of the data in bytes; by NPAPI convention zero when it is not known in advance. */
    uint32_t end;
    uint32_t lastmodified;
    /* The value the plug-in gave with its notifying URL request, by which it can match the stream
       to that request. */
    void* notifyData;
    const char* headers;
} NPStream;

/* Edges, not a position and size, with the vertical one first: an area of 1280 by 720 from the
   origin is 0, 0, 720, 1280. An edge beyond 65535 does not fit. */
typedef struct _NPRect {
    uint16_t top;
    uint16_t left;
    uint16_t bottom;
    uint16_t right;
} NPRect;

/* Tells what the window field of NPWindow points to. The view uses the drawable kind. */
enum { NPWindowTypeWindow = 1,
    NPWindowTypeDrawable = 2 };

typedef struct _NPWindow {
    /* For the drawable type the view puts the address of its NPDrawSurface here, so type has to be
       looked at before this is cast. */
    void* window;
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
    NPRect clipRect;
    int32_t type;
} NPWindow;

/* State that destroy may hand out and a later newp may receive; the view passes null to newp. */
typedef struct _NPSavedData {
    int32_t len;
    void* buf;
} NPSavedData;

/* What a draw event (type 1) hands a windowless plug-in in its first value: the view's pixels,
   RGBA bytes, rows of stride bytes top to bottom, that the view then paints into the page. */
typedef struct _NPDrawSurface {
    /* Belongs to the view, which may move the pixels when the size changes. A plug-in should take
       the pointer from the latest setwindow or draw event and not keep an older one. */
    uint8_t* pixels;
    int32_t width;
    int32_t height;
    /* The view sets width * 4, so 320 pixels give 1280 bytes, but a row is best reached by adding
       stride. */
    int32_t stride;
} NPDrawSurface;

/* The buffer a plug-in passes for the copies of variables 20 and 22: the text is cut to fit
   size bytes with its terminating zero. */
typedef struct _NPTextBuffer {
    char* data;
    /* Counts the terminating zero, so a size of 1 gives an empty text, and 0 is refused as an
       invalid parameter. */
    uint32_t size;
} NPTextBuffer;

/* The port's event record: its type, then two pointer-sized values (see the event types). */
typedef struct _NPEvent {
    uint16_t type;
    /* For a draw event the address of the NPDrawSurface, for a mouse event the kind of action; the
       view sends 0 with its other events. */
    uintptr_t value1;
    /* For moves and resizes the address of eight int32_t, for mouse events of eight floats, for a
       draw the view itself. The blocks are gone after the call. */
    uintptr_t value2;
} NPEvent;

/* Values of the event's type field. For a draw event the return value matters: a plug-in that
   answers 0 is stopped and shown as missing. */
enum {
    NPEventDraw = 1,
    NPEventShown = 2,
    NPEventMoved = 3,
    NPEventResized = 4,
    NPEventMouse = 5,
    NPEventHidden = 12,
    NPEventNavigationSelect = 15
};

/* The variables the engine asks of a plug-in and a plug-in of the engine. */
enum {
    /* NPPV names are about the plug-in and NPNV names about the engine. The prefix matters because
       both sets share one range of numbers. */
    NPPVpluginNameString = 1,
    NPPVpluginDescriptionString = 2,
    NPNVjavascriptEnabledBool = 3,
    NPPVpluginWindowBool = 13,
    NPNVWindowNPObject = 15,
    NPNVPluginElementNPObject = 16,
    NPPVpluginDrawsThroughHost = 17,
    /* The same number as the next entry: 18 is the host window when the plug-in asks, and whether
       it keeps its own size when the engine asks. The two can't be cases of one switch. */
    NPNVHostWindow = 18,
    NPPVpluginKeepsOwnSize = 18,
    /* 19 and 23 give a pointer to text the view owns, 20 and 22 fill a buffer of the plug-in's
       own. The result pointer therefore has a different type for each pair. */
    NPNVViewText = 19,
    NPNVViewTextCopy = 20,
    NPNVControlHandle = 21,
    NPNVElementIdCopy = 22,
    NPNVElementId = 23
};
/* This and NPNVariable are the same integer type, so the compiler does not notice when one is
   passed for the other. */
typedef int32_t NPPVariable;
typedef int32_t NPNVariable;

/* Script objects: what the page's scripts and a plug-in reach each other through. */
typedef char NPUTF8;
/* The length is in bytes and decides where the text ends; by NPAPI convention no terminating zero
   may be relied on. */
typedef struct _NPString {
    const NPUTF8* UTF8Characters;
    uint32_t UTF8Length;
} NPString;

/* Void is 0, so a variant filled with zeros is a valid void value. */
typedef enum {
    NPVariantType_Void,
    NPVariantType_Null,
    NPVariantType_Bool,
    NPVariantType_Int32,
    NPVariantType_Double,
    NPVariantType_String,
    NPVariantType_Object
} NPVariantType;

/* Declared ahead because variants point to objects, while the class functions that objects refer
   to take variants. */
struct NPObject;
/* The type says which member of the union is valid; void and null use none. Strings and objects
   hold resources that releasevariantvalue gives back. */
typedef struct _NPVariant {
    NPVariantType type;
    union {
        bool boolValue;
        int32_t intValue;
        double doubleValue;
        NPString stringValue;
        struct NPObject* objectValue;
    } value;
} NPVariant;

/* An opaque handle for a property or method name or an integer index. Equal names give equal
   handles, so they are compared as pointers and not by text. */
typedef void* NPIdentifier;

struct NPClass;
typedef struct NPObject* (*NPAllocateFunctionPtr)(NPP, struct NPClass*);
typedef void (*NPDeallocateFunctionPtr)(struct NPObject*);
typedef void (*NPInvalidateFunctionPtr)(struct NPObject*);
typedef bool (*NPHasMethodFunctionPtr)(struct NPObject*, NPIdentifier);
/* The return value says whether the call succeeded, and the call's own value goes into result. The
   arguments stay the caller's. */
typedef bool (*NPInvokeFunctionPtr)(struct NPObject*, NPIdentifier, const NPVariant* args, uint32_t argCount, NPVariant* result);
typedef bool (*NPInvokeDefaultFunctionPtr)(struct NPObject*, const NPVariant* args, uint32_t argCount, NPVariant* result);
typedef bool (*NPHasPropertyFunctionPtr)(struct NPObject*, NPIdentifier);
typedef bool (*NPGetPropertyFunctionPtr)(struct NPObject*, NPIdentifier, NPVariant* result);
typedef bool (*NPSetPropertyFunctionPtr)(struct NPObject*, NPIdentifier, const NPVariant* value);
typedef bool (*NPRemovePropertyFunctionPtr)(struct NPObject*, NPIdentifier);

enum { NP_CLASS_STRUCT_VERSION = 1 };

/* One table serves all objects of a kind, and each object points to it, so it must outlive them.
   The order of the entries is binary interface. */
typedef struct NPClass {
    uint32_t structVersion;
    /* May be null by NPAPI convention, in which case the host allocates a plain NPObject itself. */
    NPAllocateFunctionPtr allocate;
    NPDeallocateFunctionPtr deallocate;
    NPInvalidateFunctionPtr invalidate;
    NPHasMethodFunctionPtr hasMethod;
    NPInvokeFunctionPtr invoke;
    NPInvokeDefaultFunctionPtr invokeDefault;
    NPHasPropertyFunctionPtr hasProperty;
    NPGetPropertyFunctionPtr getProperty;
    NPSetPropertyFunctionPtr setProperty;
    NPRemovePropertyFunctionPtr removeProperty;
} NPClass;

/* A plug-in's own object type puts this first, so that a pointer to one can be cast to the other. */
typedef struct NPObject {
    NPClass* _class;
    /* Changed through retainobject and releaseobject; when it falls to zero the object is
       deallocated. */
    uint32_t referenceCount;
} NPObject;

/* argn and argv run parallel with argc entries each, and the result decides whether the instance
   exists: after an error destroy is not called. */
typedef NPError (*NPP_NewProcPtr)(NPMIMEType, NPP, uint16_t mode, int16_t argc, char* argn[], char* argv[], NPSavedData*);
typedef NPError (*NPP_DestroyProcPtr)(NPP, NPSavedData**);
typedef NPError (*NPP_SetWindowProcPtr)(NPP, NPWindow*);
typedef NPError (*NPP_NewStreamProcPtr)(NPP, NPMIMEType, NPStream*, NPBool seekable, uint16_t* stype);
typedef NPError (*NPP_DestroyStreamProcPtr)(NPP, NPStream*, NPReason);
typedef void (*NPP_StreamAsFileProcPtr)(NPP, NPStream*, const char* fname);
/* Says how many bytes the plug-in can take now, which bounds the next write; zero asks the host to
   try again later. */
typedef int32_t (*NPP_WriteReadyProcPtr)(NPP, NPStream*);
/* Returns how many bytes were taken, which may be fewer than len; a negative result ends the
   stream with an error. */
typedef int32_t (*NPP_WriteProcPtr)(NPP, NPStream*, int32_t offset, int32_t len, void* buffer);
typedef void (*NPP_PrintProcPtr)(NPP, void*);
/* The untyped pointer is an NPEvent on this port, valid during the call. */
typedef int16_t (*NPP_HandleEventProcPtr)(NPP, void* event);
typedef void (*NPP_URLNotifyProcPtr)(NPP, const char* url, NPReason, void* notifyData);
/* What value points to depends on the variable: the view passes an int32_t for the ones it asks
   about, so a plug-in must not write more than that there. */
typedef NPError (*NPP_GetValueProcPtr)(NPP, NPPVariable, void* value);
typedef NPError (*NPP_SetValueProcPtr)(NPP, NPNVariable, void* value);

/* What the plug-in offers the engine. */
typedef struct _NPPluginFuncs {
    /* The size of the table in bytes, from which a side can tell which later entries are present.
       Entries are found by position, so they can't be reordered. */
    uint16_t size;
    uint16_t version;
    NPP_NewProcPtr newp;
    NPP_DestroyProcPtr destroy;
    NPP_SetWindowProcPtr setwindow;
    NPP_NewStreamProcPtr newstream;
    NPP_DestroyStreamProcPtr destroystream;
    NPP_StreamAsFileProcPtr asfile;
    NPP_WriteReadyProcPtr writeready;
    NPP_WriteProcPtr write;
    NPP_PrintProcPtr print;
    NPP_HandleEventProcPtr event;
    NPP_URLNotifyProcPtr urlnotify;
    void* javaClass;
    NPP_GetValueProcPtr getvalue;
    NPP_SetValueProcPtr setvalue;
} NPPluginFuncs;

typedef NPError (*NPN_GetURLProcPtr)(NPP, const char* url, const char* target);
/* With file set, buf names a file instead of holding the body. */
typedef NPError (*NPN_PostURLProcPtr)(NPP, const char* url, const char* target, uint32_t len, const char* buf, NPBool file);
typedef NPError (*NPN_RequestReadProcPtr)(NPStream*, void* rangeList);
typedef NPError (*NPN_NewStreamProcPtr)(NPP, NPMIMEType, const char* target, NPStream**);
typedef int32_t (*NPN_WriteProcPtr)(NPP, NPStream*, int32_t len, void* buffer);
typedef NPError (*NPN_DestroyStreamProcPtr)(NPP, NPStream*, NPReason);
typedef void (*NPN_StatusProcPtr)(NPP, const char* message);
typedef const char* (*NPN_UserAgentProcPtr)(NPP);
typedef void* (*NPN_MemAllocProcPtr)(uint32_t size);
typedef void (*NPN_MemFreeProcPtr)(void* ptr);
typedef uint32_t (*NPN_MemFlushProcPtr)(uint32_t size);
typedef void (*NPN_ReloadPluginsProcPtr)(NPBool reloadPages);
typedef void* (*NPN_GetJavaEnvProcPtr)(void);
typedef void* (*NPN_GetJavaPeerProcPtr)(NPP);
/* Unlike the plain request, this one is answered by a urlnotify call that returns notifyData
   untouched. */
typedef NPError (*NPN_GetURLNotifyProcPtr)(NPP, const char* url, const char* target, void* notifyData);
typedef NPError (*NPN_PostURLNotifyProcPtr)(NPP, const char* url, const char* target, uint32_t len, const char* buf, NPBool file, void* notifyData);
typedef NPError (*NPN_GetValueProcPtr)(NPP, NPNVariable, void* value);
typedef NPError (*NPN_SetValueProcPtr)(NPP, NPPVariable, void* value);
typedef void (*NPN_InvalidateRectProcPtr)(NPP, NPRect*);
typedef void (*NPN_InvalidateRegionProcPtr)(NPP, void* region);
typedef void (*NPN_ForceRedrawProcPtr)(NPP);
typedef void (*NPN_ScriptProcPtr)(void);
typedef NPIdentifier (*NPN_GetStringIdentifierProcPtr)(const NPUTF8* name);
typedef void (*NPN_GetStringIdentifiersProcPtr)(const NPUTF8** names, int32_t count, NPIdentifier* identifiers);
typedef NPIdentifier (*NPN_GetIntIdentifierProcPtr)(int32_t);
typedef bool (*NPN_IdentifierIsStringProcPtr)(NPIdentifier);
typedef NPUTF8* (*NPN_UTF8FromIdentifierProcPtr)(NPIdentifier);
typedef int32_t (*NPN_IntFromIdentifierProcPtr)(NPIdentifier);
typedef NPObject* (*NPN_CreateObjectProcPtr)(NPP, NPClass*);
typedef NPObject* (*NPN_RetainObjectProcPtr)(NPObject*);
typedef void (*NPN_ReleaseObjectProcPtr)(NPObject*);
typedef bool (*NPN_InvokeProcPtr)(NPP, NPObject*, NPIdentifier, const NPVariant* args, uint32_t argCount, NPVariant* result);
typedef bool (*NPN_InvokeDefaultProcPtr)(NPP, NPObject*, const NPVariant* args, uint32_t argCount, NPVariant* result);
typedef bool (*NPN_EvaluateProcPtr)(NPP, NPObject*, NPString* script, NPVariant* result);
typedef bool (*NPN_GetPropertyProcPtr)(NPP, NPObject*, NPIdentifier, NPVariant* result);
typedef bool (*NPN_SetPropertyProcPtr)(NPP, NPObject*, NPIdentifier, const NPVariant* value);
typedef bool (*NPN_RemovePropertyProcPtr)(NPP, NPObject*, NPIdentifier);
typedef bool (*NPN_HasPropertyProcPtr)(NPP, NPObject*, NPIdentifier);
typedef bool (*NPN_HasMethodProcPtr)(NPP, NPObject*, NPIdentifier);
/* Frees what the variant holds, not the variant itself, which stays the caller's. */
typedef void (*NPN_ReleaseVariantValueProcPtr)(NPVariant*);
typedef void (*NPN_SetExceptionProcPtr)(NPObject*, const NPUTF8* message);

/* What the engine offers the plug-in: the browser functions in their fixed order. */
typedef struct _NPNetscapeFuncs {
    /* Has the same role as in the plug-in's table: a plug-in compares it before using entries near
       the end. */
    uint16_t size;
    uint16_t version;
    NPN_GetURLProcPtr geturl;
    NPN_PostURLProcPtr posturl;
    NPN_RequestReadProcPtr requestread;
    NPN_NewStreamProcPtr newstream;
    NPN_WriteProcPtr write;
    NPN_DestroyStreamProcPtr destroystream;
    NPN_StatusProcPtr status;
    NPN_UserAgentProcPtr uagent;
    NPN_MemAllocProcPtr memalloc;
    NPN_MemFreeProcPtr memfree;
    NPN_MemFlushProcPtr memflush;
    NPN_ReloadPluginsProcPtr reloadplugins;
    NPN_GetJavaEnvProcPtr getJavaEnv;
    NPN_GetJavaPeerProcPtr getJavaPeer;
    NPN_GetURLNotifyProcPtr geturlnotify;
    NPN_PostURLNotifyProcPtr posturlnotify;
    NPN_GetValueProcPtr getvalue;
    NPN_SetValueProcPtr setvalue;
    NPN_InvalidateRectProcPtr invalidaterect;
    NPN_InvalidateRegionProcPtr invalidateregion;
    NPN_ForceRedrawProcPtr forceredraw;
    NPN_GetStringIdentifierProcPtr getstringidentifier;
    NPN_GetStringIdentifiersProcPtr getstringidentifiers;
    NPN_GetIntIdentifierProcPtr getintidentifier;
    NPN_IdentifierIsStringProcPtr identifierisstring;
    NPN_UTF8FromIdentifierProcPtr utf8fromidentifier;
    NPN_IntFromIdentifierProcPtr intfromidentifier;
    NPN_CreateObjectProcPtr createobject;
    NPN_RetainObjectProcPtr retainobject;
    NPN_ReleaseObjectProcPtr releaseobject;
    NPN_InvokeProcPtr invoke;
    NPN_InvokeDefaultProcPtr invokeDefault;
    NPN_EvaluateProcPtr evaluate;
    NPN_GetPropertyProcPtr getproperty;
    NPN_SetPropertyProcPtr setproperty;
    NPN_RemovePropertyProcPtr removeproperty;
    NPN_HasPropertyProcPtr hasproperty;
    NPN_HasMethodProcPtr hasmethod;
    NPN_ReleaseVariantValueProcPtr releasevariantvalue;
    NPN_SetExceptionProcPtr setexception;
    /* Keeps the two entries after it at their fixed offsets, so the slots have to stay even though
       they have no use here. */
    NPN_ScriptProcPtr reserved[2];
    NPN_ScriptProcPtr pushpopupsenabledstate;
    NPN_ScriptProcPtr poppopupsenabledstate;
} NPNetscapeFuncs;

/* The three entry points a plug-in library exports. */
typedef NPError (*NP_GetEntryPointsFuncPtr)(NPPluginFuncs*);
/* Receives the engine's table, through which the library makes its calls back, so it must run
   before an instance is created. */
typedef NPError (*NP_InitializeFuncPtr)(NPNetscapeFuncs*);
typedef NPError (*NP_ShutdownFuncPtr)(void);

#ifdef __cplusplus
}
#endif

#endif
