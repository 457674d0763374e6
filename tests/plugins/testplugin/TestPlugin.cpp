// A plug-in library for tests: it handles "application/x-qvb-test" (.qvbt), takes its stream's
// bytes, and records every call it gets in a log the test reads with TestPlugin_Log.
#include "engine/platform/plugins/npapi.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Shared by all instances and kept across NP_Shutdown, so a test can still read the "shutdown"
// line. TestPlugin_Reset empties it.
std::string s_log;
// The host's function table, borrowed from NP_Initialize until NP_Shutdown. It can be null, so the
// callbacks test it before use; recordTitle and probeScripts rely on their callers having done so.
NPNetscapeFuncs* s_browser = nullptr;
int s_failInitialize = 0;

// What one plug-in instance knows. pluginNew creates it from the element's attributes and hangs it
// on pdata, where the other callbacks find it, and pluginDestroy deletes it.
struct Instance {
    // The bytes of the element's own stream, from which drawPattern takes its colours.
    std::string data;
    std::string notifyURL; // asked for with NPN_GetURLNotify once the plug-in has a window
    std::string postURL; // "a=1&b=2" posted there with NPN_PostURLNotify once it has a window
    std::string postFileURL; // the file "/etc/hostname" posted there once it has a window
    std::string reply; // the bytes of the URLs asked for with notification
    bool asFile = false; // takes its stream as a file
    // Set once the notifyURL request was made, so later window changes do not repeat it.
    bool asked = false;
    std::string scriptCall; // a window function the plug-in calls once it has a window
    NPObject* window = nullptr; // the window object, kept until destruction
    bool refusesToDraw = false; // fail=draw: answers 0 to the draw event
    bool drawsItself = false; // fail=host: does not draw through the host
};

// The newline closes each entry, so a test can look for a whole one: "event 1\n" does not match
// "event 12\n".
void record(const std::string& line)
{
    s_log += line;
    s_log += "\n";
}

// Logs the whole attribute list first and acts on it afterwards, so the "new" line stands before
// any "setvalue" line. Names are compared exactly, in small letters; asfile and windowed count by
// being present, the others need a value.
NPError pluginNew(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[], NPSavedData*)
{
    std::string line = std::string("new ") + (type ? type : "") + " mode " + std::to_string(mode);
    for (int16_t i = 0; i < argc; ++i)
        line += std::string(" ") + argn[i] + "=" + (argv[i] ? argv[i] : "");
    record(line);
    Instance* state = new Instance;
    for (int16_t i = 0; i < argc; ++i) {
        if (!std::strcmp(argn[i], "notify") && argv[i])
            state->notifyURL = argv[i];
        if (!std::strcmp(argn[i], "post") && argv[i])
            state->postURL = argv[i];
        if (!std::strcmp(argn[i], "postfile") && argv[i])
            state->postFileURL = argv[i];
        if (!std::strcmp(argn[i], "asfile"))
            state->asFile = true;
        // The instance pointer serves just as a non-null value, which NPAPI takes as true for this
        // variable. The call is made before pdata is set.
        if (!std::strcmp(argn[i], "windowed") && s_browser)
            record("setvalue " + std::to_string(s_browser->setvalue(instance, NPPVpluginWindowBool, instance)));
        if (!std::strcmp(argn[i], "script") && argv[i])
            state->scriptCall = argv[i];
        // Any value other than "draw" or "host" leaves both flags false.
        if (!std::strcmp(argn[i], "fail") && argv[i]) {
            state->refusesToDraw = !std::strcmp(argv[i], "draw");
            state->drawsItself = !std::strcmp(argv[i], "host");
        }
    }
    instance->pdata = state;
    return NPERR_NO_ERROR;
}

// A script value as one word of the log.
std::string describe(const NPVariant& value)
{
    switch (value.type) {
    case NPVariantType_Void:
        return "void";
    case NPVariantType_Null:
        return "null";
    case NPVariantType_Bool:
        return value.value.boolValue ? "true" : "false";
    case NPVariantType_Int32:
        return std::to_string(value.value.intValue);
    // std::to_string writes six decimals, so 0.5 is logged as 0.500000.
    case NPVariantType_Double:
        return std::to_string(value.value.doubleValue);
    case NPVariantType_String:
        // Script strings carry a length and need not end in a zero, so the length decides where
        // the text stops.
        return "'" + std::string(value.value.stringValue.UTF8Characters, value.value.stringValue.UTF8Length) + "'";
    case NPVariantType_Object:
        return "object";
    }
    return "?";
}

// Reads document.title through the window object; records it or that reading failed.
void recordTitle(NPP instance, NPObject* window)
{
    NPVariant document;
    if (!s_browser->getproperty(instance, window, s_browser->getstringidentifier("document"), &document) || document.type != NPVariantType_Object) {
        record("title failed");
        return;
    }
    NPVariant title;
    bool read = s_browser->getproperty(instance, document.value.objectValue, s_browser->getstringidentifier("title"), &title);
    record(read ? "title " + describe(title) : "title failed");
    // A failed read leaves nothing to release. The document is released last because its object
    // was needed for reading the title.
    if (read)
        s_browser->releasevariantvalue(&title);
    s_browser->releasevariantvalue(&document);
}

// Reaches into the page: its title, a call of the page's function, a property set on the
// window, evaluations and the element's own object.
void probeScripts(NPP instance, Instance* state)
{
    NPObject* window = nullptr;
    // Without a window object state->window stays null, so pluginSetWindow comes back here at the
    // next window change and the line is logged again.
    if (s_browser->getvalue(instance, NPNVWindowNPObject, &window) != NPERR_NO_ERROR || !window) {
        record("no window object");
        return;
    }
    // The reference from getvalue is kept for pluginHandleEvent and given back in pluginDestroy.
    // Being set, it also stops pluginSetWindow from probing twice.
    state->window = window;
    recordTitle(instance, window);
    NPIdentifier function = s_browser->getstringidentifier(state->scriptCall.c_str());
    record(std::string("hasmethod ") + (s_browser->hasmethod(instance, window, function) ? "1" : "0"));
    NPVariant arguments[2];
    arguments[0].type = NPVariantType_String;
    // The length leaves out the closing zero. These strings are the plug-in's own literals, so
    // they are not released after the call, unlike the result.
    arguments[0].value.stringValue = { "plug", 4 };
    arguments[1].type = NPVariantType_Int32;
    arguments[1].value.intValue = 7;
    NPVariant result;
    bool called = s_browser->invoke(instance, window, function, arguments, 2, &result);
    record(called ? "invoke " + describe(result) : "invoke failed");
    if (called)
        s_browser->releasevariantvalue(&result);
    NPVariant text;
    text.type = NPVariantType_String;
    text.value.stringValue = { "set by plug-in", 14 };
    record(std::string("setproperty ") + (s_browser->setproperty(instance, window, s_browser->getstringidentifier("pluginNote"), &text) ? "1" : "0"));
    // The first source gives a number; the second throws unless the page defines that function.
    // The result variable is used for both, so it is released after each success before it is
    // written again.
    for (const char* source : { "6 * 7", "noSuchFunction()" }) {
        NPString script = { source, static_cast<uint32_t>(std::strlen(source)) };
        bool ran = s_browser->evaluate(instance, window, &script, &result);
        record(ran ? "evaluate " + describe(result) : "evaluate failed");
        if (ran)
            s_browser->releasevariantvalue(&result);
    }
    NPObject* element = nullptr;
    if (s_browser->getvalue(instance, NPNVPluginElementNPObject, &element) == NPERR_NO_ERROR && element) {
        NPVariant id;
        bool read = s_browser->getproperty(instance, element, s_browser->getstringidentifier("id"), &id);
        record(read ? "element " + describe(id) : "element failed");
        if (read)
            s_browser->releasevariantvalue(&id);
        // Released at once, unlike the window object, because nothing keeps it.
        s_browser->releaseobject(element);
    }
}

// The window object is released while the state still holds it and the browser table is there.
// Clearing pdata makes later callbacks see no instance, which they check for.
NPError pluginDestroy(NPP instance, NPSavedData**)
{
    record("destroy");
    Instance* state = static_cast<Instance*>(instance->pdata);
    if (state && state->window && s_browser)
        s_browser->releaseobject(state->window);
    delete static_cast<Instance*>(instance->pdata);
    instance->pdata = nullptr;
    return NPERR_NO_ERROR;
}

// Records the size, then starts whatever the attributes asked for. A null window, sent when the
// instance is ending, is logged and starts nothing.
NPError pluginSetWindow(NPP instance, NPWindow* window)
{
    record(window ? "window " + std::to_string(window->width) + "x" + std::to_string(window->height) : "window none");
    Instance* state = static_cast<Instance*>(instance->pdata);
    if (window && state && !state->asked && !state->notifyURL.empty() && s_browser) {
        // Set before the request, so a call back into this function from inside it would not ask
        // again.
        state->asked = true;
        // The state goes along as notify data. Being non-null, it lets pluginWrite tell this reply
        // from the element's own stream.
        NPError error = s_browser->geturlnotify(instance, state->notifyURL.c_str(), nullptr, state);
        record("geturlnotify " + std::to_string(error));
    }
    if (window && state && !state->window && !state->scriptCall.empty() && s_browser)
        probeScripts(instance, state);
    if (window && state && !state->postURL.empty() && s_browser) {
        static const char body[] = "a=1&b=2";
        // Sends 7 bytes, the array less its closing zero; false says that they are the body itself
        // and not a file name.
        NPError error = s_browser->posturlnotify(instance, state->postURL.c_str(), nullptr, sizeof(body) - 1, body, false, state);
        record("posturlnotify " + std::to_string(error));
        // An empty URL marks the post as done, whether or not it succeeded.
        state->postURL.clear();
    }
    if (window && state && !state->postFileURL.empty() && s_browser) {
        static const char path[] = "/etc/hostname";
        // Here true makes the 13 bytes a path, and the host sends what that file holds.
        NPError error = s_browser->posturlnotify(instance, state->postFileURL.c_str(), nullptr, sizeof(path) - 1, path, true, state);
        record("postfile " + std::to_string(error));
        state->postFileURL.clear();
    }
    return NPERR_NO_ERROR;
}

// The choice follows the asfile attribute for every stream of the instance, replies to its own
// requests included. NP_ASFILEONLY asks for a path through pluginStreamAsFile in place of
// pluginWrite calls.
NPError pluginNewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool, uint16_t* streamType)
{
    record(std::string("stream ") + (type ? type : "") + " " + (stream && stream->url ? stream->url : ""));
    Instance* state = static_cast<Instance*>(instance->pdata);
    *streamType = state && state->asFile ? NP_ASFILEONLY : NP_NORMAL;
    return NPERR_NO_ERROR;
}

void pluginStreamAsFile(NPP, NPStream*, const char* path)
{
    record(std::string("asfile ") + (path ? path : ""));
}

NPError pluginDestroyStream(NPP, NPStream*, NPReason reason)
{
    record("stream end " + std::to_string(reason));
    return NPERR_NO_ERROR;
}

// Offers 65536 bytes at any time, so the plug-in never holds a stream back.
int32_t pluginWriteReady(NPP, NPStream*)
{
    return 0x10000;
}

// Returning the full length tells the host that everything was taken, even when there was no state
// to store it in. One line is logged for each piece, so their number depends on how the host
// splits the stream.
int32_t pluginWrite(NPP instance, NPStream* stream, int32_t, int32_t length, void* buffer)
{
    Instance* state = static_cast<Instance*>(instance->pdata);
    // The pattern is the element's own stream; URLs asked for with notification only count.
    if (state && buffer && length > 0 && stream && !stream->notifyData)
        state->data.append(static_cast<const char*>(buffer), static_cast<size_t>(length));
    else if (state && buffer && length > 0)
        state->reply.append(static_cast<const char*>(buffer), static_cast<size_t>(length));
    record("write " + std::to_string(length));
    return length;
}

// Fills the surface with rows of the stream's bytes taken three at a time as colours; grey
// before any data came.
void drawPattern(const Instance* state, NPDrawSurface* surface)
{
    for (int32_t y = 0; y < surface->height; ++y) {
        uint8_t rgb[3] = { 128, 128, 128 };
        if (state && state->data.size() >= 3) {
            // Rows go round the whole triples, and a remainder is left out. With 8 bytes the
            // modulus is 6: row 0 reads at 0, row 1 at 3 and row 2 at 0 again. The check for 3
            // bytes keeps the modulus from being zero.
            size_t at = (static_cast<size_t>(y) * 3) % (state->data.size() / 3 * 3);
            std::memcpy(rgb, state->data.data() + at, 3);
        }
        // Steps by the surface's stride, since a row may be longer than width * 4 bytes.
        uint8_t* row = surface->pixels + static_cast<size_t>(y) * surface->stride;
        for (int32_t x = 0; x < surface->width; ++x) {
            std::memcpy(row + x * 4, rgb, 3);
            // The fourth byte is set to full, so the pattern is opaque.
            row[x * 4 + 3] = 255;
        }
    }
}

int16_t pluginHandleEvent(NPP instance, void* event)
{
    const NPEvent* e = static_cast<const NPEvent*>(event);
    const Instance* drawing = static_cast<const Instance*>(instance->pdata);
    // Comes before the drawing, so a refusing plug-in leaves the surface untouched; the 0 tells
    // the host that the event was not handled.
    if (e && e->type == 1 && drawing && drawing->refusesToDraw) {
        record("event 1 refused");
        return 0;
    }
    // For this event value1 carries the surface's address. After drawing, the code runs on to the
    // general log line below.
    if (e && e->type == 1 && e->value1)
        drawPattern(drawing, reinterpret_cast<NPDrawSurface*>(e->value1));
    // For this event value2 is the address of a block of floats; entries 1 and 2 are the position,
    // cut to whole numbers. The early return keeps the event from being logged twice.
    if (e && e->type == 5 && e->value2) {
        const float* block = reinterpret_cast<const float*>(e->value2);
        record("event 5 " + std::to_string(e->value1) + " " + std::to_string(static_cast<int>(block[1])) + "," + std::to_string(static_cast<int>(block[2])));
        return 1;
    }
    Instance* state = static_cast<Instance*>(instance->pdata);
    // Selecting the element reads the title again through the kept window object.
    if (e && e->type == 15 && state && state->window && s_browser)
        recordTitle(instance, state->window);
    record("event " + std::to_string(e ? e->type : 0));
    return 1;
}

// Logs what pluginWrite gathered before the notify line, so a test reads the body first and then
// how the request ended.
void pluginURLNotify(NPP instance, const char* url, NPReason reason, void*)
{
    Instance* state = static_cast<Instance*>(instance->pdata);
    if (state && !state->reply.empty()) {
        // One line: the reply's line breaks shown as "|".
        std::string line;
        for (char c : state->reply) {
            // Carriage returns are dropped and line feeds replaced, so "a\r\nb" is logged as
            // "a|b".
            if (c != '\r')
                line += c == '\n' ? '|' : c;
        }
        record("reply " + line);
        // Emptied so that the next request's reply starts afresh; all requests of an instance
        // share this string.
        state->reply.clear();
    }
    record(std::string("notify ") + (url ? url : "") + " " + std::to_string(reason));
}

// Answers 1 for drawing through the host unless the element says fail=host, and 0 for keeping its
// own size in every case. Without a state the first answer is still 1.
NPError pluginGetValue(NPP instance, NPPVariable variable, void* value)
{
    const Instance* state = static_cast<const Instance*>(instance->pdata);
    if (variable == NPPVpluginDrawsThroughHost || variable == NPPVpluginKeepsOwnSize) {
        *static_cast<int32_t*>(value) = variable == NPPVpluginDrawsThroughHost && !(state && state->drawsItself);
        return NPERR_NO_ERROR;
    }
    return NPERR_GENERIC_ERROR;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* NP_GetMIMEDescription()
{
    // Entries are parted by semicolons, each with a type, its extensions and a description. The
    // second type has capitals in it.
    return "application/x-qvb-test:qvbt,qvbtest:Test pattern;Application/X-QVB-Other:qvbo:Other";
}

// Hands out pointers to string literals, which the caller must not free.
__attribute__((visibility("default"))) NPError NP_GetValue(void*, int32_t variable, void* value)
{
    if (variable == NPPVpluginNameString) {
        *static_cast<const char**>(value) = "QVB test plug-in";
        return NPERR_NO_ERROR;
    }
    if (variable == NPPVpluginDescriptionString) {
        *static_cast<const char**>(value) = "Draws its stream as a pattern";
        return NPERR_NO_ERROR;
    }
    return NPERR_GENERIC_ERROR;
}

__attribute__((visibility("default"))) NPError NP_GetEntryPoints(NPPluginFuncs* funcs)
{
    // The table belongs to the host; one smaller than this struct would be written past its end by
    // the assignments below.
    if (!funcs || funcs->size < sizeof(NPPluginFuncs))
        return NPERR_INVALID_FUNCTABLE_ERROR;
    funcs->version = NP_VERSION_MINOR;
    funcs->newp = pluginNew;
    funcs->destroy = pluginDestroy;
    funcs->setwindow = pluginSetWindow;
    funcs->newstream = pluginNewStream;
    funcs->destroystream = pluginDestroyStream;
    funcs->writeready = pluginWriteReady;
    funcs->write = pluginWrite;
    funcs->event = pluginHandleEvent;
    funcs->getvalue = pluginGetValue;
    funcs->urlnotify = pluginURLNotify;
    funcs->asfile = pluginStreamAsFile;
    record("entry points");
    return NPERR_NO_ERROR;
}

__attribute__((visibility("default"))) NPError NP_Initialize(NPNetscapeFuncs* browser)
{
    if (!browser || browser->size < sizeof(NPNetscapeFuncs))
        return NPERR_INVALID_FUNCTABLE_ERROR;
    // Returns before the table is kept or anything is logged, so a refused start leaves no
    // "initialize" line.
    if (s_failInitialize)
        return NPERR_MODULE_LOAD_FAILED_ERROR;
    s_browser = browser;
    record("initialize " + std::to_string(browser->version));
    return NPERR_NO_ERROR;
}

__attribute__((visibility("default"))) NPError NP_Shutdown()
{
    s_browser = nullptr;
    record("shutdown");
    return NPERR_NO_ERROR;
}

// For tests: the calls so far (cleared with reset), and whether NP_Initialize refuses.
__attribute__((visibility("default"))) const char* TestPlugin_Log()
{
    // Points into the live string, so it holds only until the next recorded call or a reset;
    // callers copy it.
    return s_log.c_str();
}

// Affects the log and the next NP_Initialize only; running instances and the browser table stay as
// they are.
__attribute__((visibility("default"))) void TestPlugin_Reset(int failInitialize)
{
    s_log.clear();
    s_failInitialize = failInitialize;
}

} // extern "C"
