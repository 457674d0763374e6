/*
 * Translates between file extensions and MIME types through one table searched from the top, so
 * row order decides between duplicates. Only the extension lookup goes on to ask the platform.
 */
#include "engine/platform/MIMETypeRegistry.h"

#include "platform/QVBalString.h"

namespace WebCore {

struct ExtensionMap {
    // Written in lower case and without a dot, because lookups compare it with a lowered
    // extension.
    const char* extension;
    const char* mimeType;
};

// "jpg" comes twice: the second row is reached only from "image/jpg".
static const ExtensionMap s_extensionMap[] = {
    { "bmp", "image/bmp" },
    { "gif", "image/gif" },
    { "html", "text/html" },
    { "ico", "image/x-icon" },
    { "jpeg", "image/jpeg" },
    { "jpg", "image/jpeg" },
    { "jpg", "image/jpg" },
    { "js", "application/x-javascript" },
    { "pdf", "application/pdf" },
    { "png", "image/png" },
    { "rss", "application/rss+xml" },
    { "svg", "image/svg+xml" },
    { "text", "text/plain" },
    { "txt", "text/plain" },
    { "xbm", "image/x-xbitmap" },
    { "xml", "text/xml" },
    { "xsl", "text/xsl" },
    { "xhtml", "application/xhtml+xml" },
    { "swf", "application/x-shockwave-flash" },
};

String MIMETypeRegistry::getMIMETypeForExtension(const String& extension)
{
    // "JPG" becomes "jpg" and stops at the first such row, giving "image/jpeg".
    String lowered = extension.lower();
    for (const ExtensionMap& entry : s_extensionMap) {
        if (lowered == entry.extension)
            return String(entry.mimeType);
    }
    const char* platformType = QVBalGetMimeTypeByExtension(lowered.utf8String().c_str());
    // A null or empty platform answer falls through to plain text.
    if (platformType && *platformType)
        return String(platformType);
    return String("text/plain");
}

// The match is exact, case included. "text/plain" gives "text", the earlier of its two rows, and
// an unknown type gives "html".
String MIMETypeRegistry::getPreferredExtensionForMIMEType(const String& type)
{
    for (const ExtensionMap& entry : s_extensionMap) {
        if (type == entry.mimeType)
            return String(entry.extension);
    }
    return String("html");
}

} // namespace WebCore
