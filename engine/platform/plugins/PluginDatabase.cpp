/*
 * Keeps the process-wide list of plug-ins, filled by a scan on first use, and searches it in list
 * order, so the first plug-in that matches wins.
 */
#include "engine/platform/plugins/PluginDatabase.h"

namespace WebCore {

PluginDatabase* PluginDatabase::installedPlugins()
{
    static PluginDatabase database;
    static bool scanned = false;
    if (!scanned) {
        // Set before the scan, so a call made during it gets the database instead of starting
        // another scan.
        scanned = true;
        database.refresh();
    }
    return &database;
}

void PluginDatabase::refresh()
{
    // Drops the list's references, so a package pointer handed out earlier stays valid only if its
    // user holds a reference.
    m_plugins.clear();
    getPluginsInPaths();
}

PluginPackage* PluginDatabase::pluginForMIMEType(const String& type) const
{
    if (type.isEmpty())
        return nullptr;
    String lower = type.lower();
    for (const RefPtr<PluginPackage>& plugin : m_plugins) {
        if (plugin->supportsMIMEType(lower))
            return plugin.get();
    }
    return nullptr;
}

String PluginDatabase::MIMETypeForExtension(const String& extension) const
{
    // Both sides are lower-cased, so "SWF" finds a plug-in listing "swf".
    String lower = extension.lower();
    for (const RefPtr<PluginPackage>& plugin : m_plugins) {
        for (const PluginPackage::MIMEType& type : plugin->mimeTypes()) {
            for (const String& candidate : type.extensions) {
                if (candidate.lower() == lower)
                    return type.type;
            }
        }
    }
    return String();
}

} // namespace WebCore
