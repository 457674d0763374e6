#include "engine/platform/MIMETypeRegistry.h"

#include "engine/dom/DOMImplementation.h"

namespace WebCore {

// Script types the engine runs itself.
static bool isSupportedJavaScriptMIMEType(const String& type)
{
    static const char* const types[] = { "text/javascript", "text/ecmascript", "application/javascript", "application/ecmascript", "application/x-javascript",
        "text/javascript1.1", "text/javascript1.2", "text/javascript1.3", "text/jscript", "text/livescript" };
    for (const char* known : types) {
        if (type == known)
            return true;
    }
    return false;
}

bool MIMETypeRegistry::isDownloadableMIMEType(const String& type)
{
    String lower = type.lower();
    if (DOMImplementation::isImageMIMEType(lower) || isSupportedJavaScriptMIMEType(lower) || DOMImplementation::canShowMIMEType(lower) || DOMImplementation::isFeedMIMEType(lower))
        return false;
    // Descriptors of downloads and handset applications go to the handset's own agents.
    return !lower.startsWith("application/vnd.oma.dd+xml") && !lower.startsWith("text/vnd.sun.j2me.app-descriptor");
}

} // namespace WebCore
