/*
 * Posts a collection event while m_requested is clear, or collects at once when told to;
 * collecting clears the flag.
 */
#include "engine/bindings/GCController.h"

#include "engine/bindings/ScriptController.h"
#include "platform/QVBalEvent.h"

namespace WebCore {

GCController& gcController()
{
    static GCController controller;
    return controller;
}

void GCController::garbageCollectSoon()
{
    if (m_requested)
        return;
    if (QVBalSendEvent(BAL_APPID_BROWSER, collectGarbageEvent, nullptr, 0, 0, nullptr) != 1)
        return;
    // Set only after a successful post, so a failed one can be tried again.
    m_requested = true;
}

void GCController::garbageCollectNow()
{
    ScriptController::collectAllHeaps();
    collectionDone();
}

} // namespace WebCore
