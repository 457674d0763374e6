#pragma once

namespace WebCore {

class CachedResource;

// Told when a cached resource it uses has finished loading (or failed).
class CachedResourceClient {
public:
    virtual ~CachedResourceClient() = default;
    virtual void notifyFinished(CachedResource*) { }
    // Images: more of the picture has arrived.
    virtual void imageChanged(CachedResource*) { }
};

} // namespace WebCore
