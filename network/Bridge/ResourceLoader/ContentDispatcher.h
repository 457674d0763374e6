#pragma once

#include "engine/wtf/RefCounted.h"
#include "engine/wtf/RefPtr.h"
#include "engine/wtf/Vector.h"

#include <cstdint>

namespace WebCore {

class IContentListener;
class ResourceHandleClient;
class UrlResponseInfo;

// The listeners of a frame's running requests by request id, and the routing of what the
// transactions report to them.
class ContentDispatcher : public RefCounted<ContentDispatcher> {
public:
    static PassRefPtr<ContentDispatcher> create();
    ~ContentDispatcher();

    void add(int32_t requestId, IContentListener*);
    void remove(int32_t requestId);
    IContentListener* find(int32_t requestId) const;
    // The listener that serves this engine loader, or null.
    IContentListener* findByClient(ResourceHandleClient*) const;
    // The request id of a listener, or -1.
    int32_t requestIdOf(IContentListener*) const;

    // False when no listener has the id (the report is dropped).
    bool header(int32_t requestId, UrlResponseInfo*);
    void data(int32_t requestId, UrlResponseInfo*);
    // The listener hears its last report and is removed.
    void complete(int32_t requestId, UrlResponseInfo*, int reason);
    void error(int32_t requestId, int code);

private:
    ContentDispatcher() = default;

    struct Entry {
        int32_t requestId;
        RefPtr<IContentListener> listener;
    };
    Vector<Entry> m_entries;
};

} // namespace WebCore
