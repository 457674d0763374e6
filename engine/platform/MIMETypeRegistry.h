#pragma once

#include "engine/wtf/String.h"

namespace WebCore {

// MIME types by file extension (implemented by the port) and the engine's download test.
class MIMETypeRegistry {
public:
    // The type of an extension (case ignored): the built-in table, then the platform, then
    // "text/plain".
    static String getMIMETypeForExtension(const String& extension);
    // The extension of the first table row of the type; "html" for a type not in the table.
    static String getPreferredExtensionForMIMEType(const String& type);
    // Whether a response of the type is downloaded rather than shown: every type outside the
    // engine's image, script and document types, except download and application descriptors
    // (case ignored).
    static bool isDownloadableMIMEType(const String& type);
};

} // namespace WebCore
