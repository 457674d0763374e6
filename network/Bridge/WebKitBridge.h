#pragma once

#include "engine/page/FrameBridge.h"
#include "engine/platform/Timer.h"
#include "engine/wtf/CString.h"
#include "engine/wtf/Vector.h"
#include "memory/CObjectBase.h"

#include <cstdint>
#include <memory>

namespace WebCore {

class BridgeControl;
class WebKitLoader;

// A frame's bridge to the network stack. The control that owns the frame creates one per
// frame, hands it to the frame (Frame::create) and destroys it after the frame: every load of
// the frame's engine loaders becomes a request-manager transaction, and the document's
// cookies come from the control's cookie store.
class WebKitBridge : public FrameBridge, public WMM::CObjectBase {
public:
    explicit WebKitBridge(BridgeControl*);
    // Cancels the frame's running loads; their engine loaders hear nothing more.
    ~WebKitBridge() override;

    PassRefPtr<ResourceHandle> createResourceHandle(const ResourceRequest&, ResourceHandleClient*, Frame*, bool defersLoading, bool shouldContentSniff) override;
    String cookies(const KURL&) override;
    void setCookies(const KURL&, const KURL& policyURL, const String&) override;
    bool cookiesEnabled() const override;
    void updateCacheMetaData(const char* url, const char* name, const char* value) override;
    bool isAdvertisement(const KURL&, const char* typeWord, const String& documentDomain) override;

    // Cancels the load of one engine loader, or of all of them.
    void cancelLoad(ResourceHandleClient*);
    void cancelAllLoads();
    // Hands the running request of an engine loader to a new owner (a download): 0 and its
    // request-manager id, whose callbacks the caller replaces at once; 1 when it has none.
    int RedirectTransaction(ResourceHandleClient*, int32_t& requestManagerId) override;

    // The main resource's load has ended: its cache directives reach the stored copy once the
    // request manager has finished storing it, or are dropped when the load did not finish.
    void mainResourceEnded(bool finished);

    BridgeControl* control() const { return m_control; }
    WebKitLoader* loader() const { return m_loader.get(); }

private:
    PassRefPtr<ResourceHandle> loadMainResource(const ResourceRequest&, ResourceHandleClient*);
    PassRefPtr<ResourceHandle> loadSubresource(const ResourceRequest&, ResourceHandleClient*);

    struct CacheDirective {
        CString url;
        CString name;
        CString value;
    };
    void applyCacheDirective(const CacheDirective&);
    void cacheDirectiveTimerFired(Timer<WebKitBridge>*);

    BridgeControl* m_control;
    std::unique_ptr<WebKitLoader> m_loader;
    // A page's directives arrive while its response is still being stored, which the cache
    // does not update: they wait for the end of the load.
    bool m_mainResourceLoading { false };
    Vector<CacheDirective> m_cacheDirectives;
    Timer<WebKitBridge> m_cacheDirectiveTimer;
};

} // namespace WebCore
