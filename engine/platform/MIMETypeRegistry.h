#pragma once

#include "engine/wtf/String.h"

namespace WebCore {

// MIME types by file extension (implemented by the port).
class MIMETypeRegistry {
public:
    // The type of an extension (case ignored): the built-in table, then the platform, then
    // "text/plain".
    static String getMIMETypeForExtension(const String& extension);
    // The extension of the first table row of the type; "html" for a type not in the table.
    static String getPreferredExtensionForMIMEType(const String& type);
};

} // namespace WebCore
