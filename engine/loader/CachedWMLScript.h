#pragma once

#include "engine/loader/CachedResource.h"

namespace WebCore {

// A WMLScript compilation unit (or its source); the bytes are the script engine's to read.
class CachedWMLScript : public CachedResource {
public:
    CachedWMLScript(const String& url, int32_t instance)
        : CachedResource(url, WMLScriptResource, instance)
    {
    }
    // The response type tells compiled units from source.
    bool isCompiled() const { return response().mimeType() == "application/vnd.wap.wmlscriptc"; }
};

} // namespace WebCore
