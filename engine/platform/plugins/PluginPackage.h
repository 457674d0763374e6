#pragma once

#include "engine/platform/plugins/npapi.h"
#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/RefCounted.h"
#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

// The three entry points of a plug-in, as its registry gives them (any may be missing).
struct PluginEntryPoints {
    NP_GetEntryPointsFuncPtr getEntryPoints { nullptr };
    NP_InitializeFuncPtr initialize { nullptr };
    NP_ShutdownFuncPtr shutdown { nullptr };
};

// Behaviours single plug-ins need from their views.
enum PluginQuirk {
    // Invalidated rectangles are gathered and repainted together shortly after.
    PluginQuirkThrottleInvalidate = 1 << 0,
};

// One plug-in: what it handles and, once loaded, its function table (implemented by the port).
class PluginPackage : public RefCounted<PluginPackage> {
public:
    struct MIMEType {
        String type;
        String description;
        Vector<String> extensions;
    };

    // Texts as the registry gives them: MIME types separated by "|", one extension list per
    // type ("," between extensions) separated by "|".
    static PassRefPtr<PluginPackage> create(const String& name, const String& description, const String& mimeTypes,
        const String& extensions, const PluginEntryPoints&);
    ~PluginPackage();

    // Splits the texts into MIME types; false when the package cannot be used.
    bool fetchInfo();
    // Starts the plug-in on first use; false (and unloaded) when an entry point is missing or
    // refuses.
    bool load();
    // Gives one use back; the last one shuts the plug-in down.
    void unload();

    const String& name() const { return m_name; }
    const String& description() const { return m_description; }
    const Vector<MIMEType>& mimeTypes() const { return m_mimeTypes; }
    bool supportsMIMEType(const String&) const;
    bool isLoaded() const { return m_isLoaded; }
    int loadCount() const { return m_loadCount; }
    const NPPluginFuncs* pluginFuncs() const { return &m_pluginFuncs; }
    const NPNetscapeFuncs* browserFuncs() const { return &m_browserFuncs; }
    // 0 when equal, 1 when this package is newer, -1 when older.
    int compareFileVersion(unsigned version) const;
    unsigned fileVersion() const { return m_fileVersion; }
    bool hasQuirk(PluginQuirk quirk) const { return m_quirks & quirk; }
    void setQuirks(unsigned quirks) { m_quirks = quirks; }

    // The log text of a plug-in error code.
    static const char* errorText(NPError);

private:
    PluginPackage(const String& name, const String& description, const String& mimeTypes, const String& extensions,
        const PluginEntryPoints&);
    void unloadWithoutShutdown();

    String m_name;
    String m_description;
    String m_mimeTypeList;
    String m_extensionList;
    PluginEntryPoints m_entryPoints;
    NPPluginFuncs m_pluginFuncs;
    NPNetscapeFuncs m_browserFuncs;
    Vector<MIMEType> m_mimeTypes;
    bool m_isLoaded { false };
    int m_loadCount { 0 };
    unsigned m_fileVersion { 0 };
    unsigned m_quirks { 0 };
};

} // namespace WebCore
