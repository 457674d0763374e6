#pragma once

#include "engine/platform/plugins/PluginPackage.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

// The plug-ins the platform offers, found by MIME type or extension.
class PluginDatabase {
public:
    static PluginDatabase* installedPlugins();

    // Scans the platform's plug-ins again.
    void refresh();
    const Vector<RefPtr<PluginPackage>>& plugins() const { return m_plugins; }
    PluginPackage* pluginForMIMEType(const String&) const;
    // The MIME type a plug-in handles for a file extension, or a null string.
    String MIMETypeForExtension(const String&) const;

private:
    // Adds a package per platform plug-in (implemented by the port).
    void getPluginsInPaths();

    Vector<RefPtr<PluginPackage>> m_plugins;
};

} // namespace WebCore
