#pragma once

#include "engine/platform/KURL.h"
#include "engine/wtf/PassRefPtr.h"

#include <cstdint>

namespace WebCore {

class Frame;
class ResourceHandle;
class ResourceHandleClient;
class ResourceRequest;

// Where a frame meets the system: transfers and cookies. The port implements it.
class FrameBridge {
public:
    virtual ~FrameBridge() = default;
    // A transfer for request, reporting to client; null when it cannot start.
    virtual PassRefPtr<ResourceHandle> createResourceHandle(const ResourceRequest&, ResourceHandleClient*, Frame*, bool defersLoading, bool shouldContentSniff) = 0;
    virtual String cookies(const KURL&) { return String(""); }
    virtual void setCookies(const KURL&, const KURL& /* policyURL */, const String&) { }
    virtual bool cookiesEnabled() const { return true; }
    // A page's meta Cache-Control, Pragma or Expires directive for the cached copy of url.
    virtual void updateCacheMetaData(const char* /* url */, const char* /* name */, const char* /* value */) { }
    // Hands the running transfer of an engine loader to a new owner (a download): 0 and the
    // network's id of the request (-1 when it has already ended), 1 when there is none.
    // Whether a request for url of the kind typeWord, made by a document of documentDomain,
    // is an advertisement that is not to be made.
    virtual bool isAdvertisement(const KURL&, const char* /* typeWord */, const String& /* documentDomain */) { return false; }
    virtual int RedirectTransaction(ResourceHandleClient*, int32_t& /* requestId */) { return 1; }
};

} // namespace WebCore
