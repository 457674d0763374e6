#pragma once

namespace WebCore {

// Script garbage collection on request: a request posts one engine event whose handler (the
// browser control's) runs the collection between other work; an immediate collection serves
// teardown.
class GCController {
public:
    static constexpr unsigned char collectGarbageEvent = 15;

    // Posts the collection event unless one is already waiting.
    void garbageCollectSoon();
    // Collects every script heap now; clears the request.
    void garbageCollectNow();
    bool collectionRequested() const { return m_requested; }
    // Called by every collection, whatever asked for it.
    void collectionDone() { m_requested = false; }

private:
    bool m_requested { false };
};

GCController& gcController();

} // namespace WebCore
