// A plug-in package of the platform's registry: its MIME types from the registry's texts, and
// loading through the three entry points with the engine's browser functions.
#include "engine/bindings/NPRuntime.h"
#include "engine/platform/plugins/PluginPackage.h"
#include "engine/platform/plugins/PluginView.h"

#include "engine/wtf/FastMalloc.h"
#include "platform/QVBalDebug.h"

#include <cstring>

namespace WebCore {

namespace {

    // Describes one plug-in and controls its lifetime. Its type and extension texts are parsed
    // into a MIME table for lookup, and a load count decides when the plug-in's entry points run.
    // Loading first collects the plug-in's own function table, then hands over a table of browser
    // functions, most of which find the PluginView for the instance and forward to it. Successful
    // loads must be balanced by unloads. The last unload, or the destructor, shuts the plug-in
    // down and clears its function table.
    const char* const errorTexts[] = {
        "No errors occurred.",
        "Error with no specific error code occurred.",
        "Invalid instance passed to the plug-in.",
        "Function table invalid.",
        "Loading of plug-in failed.",
        "Memory allocation failed.",
        "Plug-in missing or invalid.",
        "Plug-in directory missing or invalid.",
        "Versions of plug-in and Communicator do not match.",
        "Parameter missing or invalid.",
        "URL missing or invalid.",
        "File missing or invalid.",
        "Stream contains no data.",
        "Seekable stream expected.",
    };

    // Browser functions that need a plug-in view answer an error for an instance without one.
    NPError noViewGetURL(NPP instance, const char* url, const char* target)
    {
        PluginView* view = PluginView::fromInstance(instance);
        return view ? view->getURL(url, target, false, nullptr) : static_cast<NPError>(NPERR_INVALID_INSTANCE_ERROR);
    }

    NPError noViewPostURL(NPP instance, const char* url, const char* target, uint32_t length, const char* buffer, NPBool file)
    {
        PluginView* view = PluginView::fromInstance(instance);
        return view ? view->postURL(url, target, length, buffer, file, false, nullptr) : static_cast<NPError>(NPERR_INVALID_INSTANCE_ERROR);
    }

    NPError noViewGetURLNotify(NPP instance, const char* url, const char* target, void* notifyData)
    {
        PluginView* view = PluginView::fromInstance(instance);
        return view ? view->getURL(url, target, true, notifyData) : static_cast<NPError>(NPERR_INVALID_INSTANCE_ERROR);
    }

    NPError noViewPostURLNotify(NPP instance, const char* url, const char* target, uint32_t length, const char* buffer, NPBool file,
        void* notifyData)
    {
        PluginView* view = PluginView::fromInstance(instance);
        return view ? view->postURL(url, target, length, buffer, file, true, notifyData) : static_cast<NPError>(NPERR_INVALID_INSTANCE_ERROR);
    }

    NPError noViewGetValue(NPP instance, NPNVariable variable, void* value)
    {
        PluginView* view = PluginView::fromInstance(instance);
        return view ? view->getValue(variable, value) : static_cast<NPError>(NPERR_GENERIC_ERROR);
    }

    NPError noViewSetValue(NPP instance, NPPVariable variable, void* value)
    {
        PluginView* view = PluginView::fromInstance(instance);
        return view ? view->setValue(variable, value) : static_cast<NPError>(NPERR_GENERIC_ERROR);
    }

    void noViewInvalidateRect(NPP instance, NPRect* rect)
    {
        PluginView* view = PluginView::fromInstance(instance);
        // NPRect holds edges while IntRect takes a position and a size, so left 10 and right 30
        // become x 10 and width 20.
        if (view && rect)
            view->invalidateRect(IntRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    }

    void noViewInvalidateRegion(NPP, void*)
    {
    }

    void noViewForceRedraw(NPP)
    {
    }

    void status(NPP, const char*)
    {
    }

    const char* userAgent(NPP)
    {
        return "";
    }

    // Blocks from here must go back through memFree, because fastMalloc and fastFree work as a
    // pair; mixing either with malloc or free would corrupt a heap.
    void* memAlloc(uint32_t size)
    {
        return fastMalloc(size);
    }

    void memFree(void* p)
    {
        fastFree(p);
    }

    uint32_t memFlush(uint32_t)
    {
        return 0;
    }

    void reloadPlugins(NPBool)
    {
    }

    void* javaEnv()
    {
        return nullptr;
    }

    void* javaPeer(NPP)
    {
        return nullptr;
    }

    void fillBrowserFuncs(NPNetscapeFuncs& funcs)
    {
        // Zeroing must come first: entries not assigned below stay null, and doing it later would
        // wipe what has been filled in.
        std::memset(&funcs, 0, sizeof(funcs));
        // The size tells the plug-in how much of the table exists, so it can tell which entries it
        // may read.
        funcs.size = sizeof(funcs);
        funcs.version = NP_VERSION_MINOR;
        funcs.geturl = noViewGetURL;
        funcs.posturl = noViewPostURL;
        funcs.status = status;
        funcs.uagent = userAgent;
        funcs.memalloc = memAlloc;
        funcs.memfree = memFree;
        funcs.memflush = memFlush;
        funcs.reloadplugins = reloadPlugins;
        funcs.getJavaEnv = javaEnv;
        funcs.getJavaPeer = javaPeer;
        funcs.geturlnotify = noViewGetURLNotify;
        funcs.posturlnotify = noViewPostURLNotify;
        funcs.getvalue = noViewGetValue;
        funcs.setvalue = noViewSetValue;
        funcs.invalidaterect = noViewInvalidateRect;
        funcs.invalidateregion = noViewInvalidateRegion;
        funcs.forceredraw = noViewForceRedraw;
        NPRuntime::fillBrowserFuncs(funcs);
    }

} // namespace

PassRefPtr<PluginPackage> PluginPackage::create(const String& name, const String& description, const String& mimeTypes,
    const String& extensions, const PluginEntryPoints& entryPoints)
{
    // A new object starts with one reference, which adoptRef takes over; wrapping the raw pointer
    // without it would add a second one and leak the package.
    return adoptRef(new PluginPackage(name, description, mimeTypes, extensions, entryPoints));
}

PluginPackage::PluginPackage(const String& name, const String& description, const String& mimeTypes, const String& extensions,
    const PluginEntryPoints& entryPoints)
    : m_name(name)
    , m_description(description)
    , m_mimeTypeList(mimeTypes)
    , m_extensionList(extensions)
    , m_entryPoints(entryPoints)
{
    std::memset(&m_pluginFuncs, 0, sizeof(m_pluginFuncs));
    std::memset(&m_browserFuncs, 0, sizeof(m_browserFuncs));
}

PluginPackage::~PluginPackage()
{
    if (!m_loadCount)
        return;
    // Outstanding loads no longer matter here. With a count of 3, unload() would merely drop to 2
    // and return without shutting down; forcing 1 makes it go all the way.
    m_loadCount = 1;
    unload();
}

const char* PluginPackage::errorText(NPError error)
{
    // NPError is signed, so both ends are checked. The table covers 0 to 13; -1 or 14 gets the
    // fallback text instead of reading outside it.
    if (error < 0 || static_cast<size_t>(error) >= sizeof(errorTexts) / sizeof(errorTexts[0]))
        return "Unknown error.";
    return errorTexts[error];
}

// Rebuilds m_mimeTypes from the two parallel texts. Without a name or a description it returns
// false and leaves the current list alone; with both it succeeds even if no type is found.
bool PluginPackage::fetchInfo()
{
    if (m_name.isEmpty() || m_description.isEmpty())
        return false;
    Vector<String> types;
    Vector<String> extensionLists;
    // Empty entries are kept so that both lists stay aligned by index. With types "a/x||b/y" and
    // extensions "x||y,z", the blank middle type is skipped and b/y still gets y and z.
    m_mimeTypeList.split('|', true, types);
    m_extensionList.split('|', true, extensionLists);
    m_mimeTypes.clear();
    for (size_t i = 0; i < types.size(); ++i) {
        MIMEType type;
        type.type = types[i].stripWhiteSpace().lower();
        if (type.type.isEmpty())
            continue;
        type.description = m_description;
        // There may be fewer extension lists than types; the remaining types then have no
        // extensions. Empty extensions inside a list are dropped.
        if (i < extensionLists.size())
            extensionLists[i].split(',', false, type.extensions);
        m_mimeTypes.push_back(type);
    }
    return true;
}

// The comparison is exact and the stored types are in lower case, so the caller must pass a
// lower-case type without parameters.
bool PluginPackage::supportsMIMEType(const String& type) const
{
    for (const MIMEType& candidate : m_mimeTypes) {
        if (candidate.type == type)
            return true;
    }
    return false;
}

int PluginPackage::compareFileVersion(unsigned version) const
{
    if (m_fileVersion == version)
        return 0;
    return m_fileVersion > version ? 1 : -1;
}

// The first call starts the plug-in and later calls just add to the count. A failure resets the
// state through unloadWithoutShutdown(), so a later call tries again from the beginning.
bool PluginPackage::load()
{
    if (m_isLoaded) {
        ++m_loadCount;
        return true;
    }
    m_isLoaded = true;
    if (!m_entryPoints.getEntryPoints || !m_entryPoints.initialize || !m_entryPoints.shutdown) {
        unloadWithoutShutdown();
        return false;
    }
    std::memset(&m_pluginFuncs, 0, sizeof(m_pluginFuncs));
    // Set before the call so that the plug-in can see how large a table it is filling.
    m_pluginFuncs.size = sizeof(m_pluginFuncs);
    NPError error = m_entryPoints.getEntryPoints(&m_pluginFuncs);
    if (error != NPERR_NO_ERROR) {
        QVBalDebug(QVBAL_TRACE_ERROR, "plug-in NP_GetEntryPoints failed: %s\n", errorText(error));
        // The plug-in has not been initialised at this point, so its shutdown entry must not be
        // called.
        unloadWithoutShutdown();
        return false;
    }
    fillBrowserFuncs(m_browserFuncs);
    // The table passed is a member rather than a local, so the pointer stays valid if the plug-in
    // keeps it while loaded.
    error = m_entryPoints.initialize(&m_browserFuncs);
    if (error != NPERR_NO_ERROR) {
        QVBalDebug(QVBAL_TRACE_ERROR, "plug-in NP_Initialize failed: %s\n", errorText(error));
        unloadWithoutShutdown();
        return false;
    }
    ++m_loadCount;
    return true;
}

void PluginPackage::unloadWithoutShutdown()
{
    m_isLoaded = false;
    m_loadCount = 0;
    // Drops the plug-in's function pointers so that none of them can be called after it has gone.
    std::memset(&m_pluginFuncs, 0, sizeof(m_pluginFuncs));
}

void PluginPackage::unload()
{
    // Calls beyond the number of successful loads are ignored, which keeps the count from going
    // below zero.
    if (!m_isLoaded || !m_loadCount)
        return;
    if (--m_loadCount)
        return;
    if (m_entryPoints.shutdown)
        m_entryPoints.shutdown();
    unloadWithoutShutdown();
}

} // namespace WebCore
