/*
 * Binds the engine queue's events to the controls and brackets the engine's life around them.
 * Events arrive with their owner as an untyped pointer, which is looked up among the live controls
 * or their frames before use, so an event that outlasts its control does nothing. Each handler
 * defined here first delivers pending out-of-memory notices. The exit event releases a control
 * and, when memory is short and none is left, unloads the module and tears down the memory
 * manager.
 */
#include "control/WebControlCallbacks.h"

#include "control/WebControl.h"
#include "control/WebControlAutoTesting.h"
#include "control/WebControlModule.h"
#include "control/WebControlOOMNotifier.h"
#include "control/WebFeatures.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "engine/page/PageGroup.h"
#include "engine/page/SmartLinkMap.h"
#include "engine/platform/graphics/FontCache.h"
#include "memory/Allocator.h"
#include "memory/InstanceScope.h"
#include "network/AdBlock/AdBlocker.h"
#include "network/RequestMgr/QVBRm.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalModule.h"
#include "port/loader/icon/IconStorageKrt.h"
#include "port/platform/qvb/SharedTimerQvb.h"

#include <string.h>

namespace WebControl {

// Set as the last step of startEngine and cleared as the first of stopEngine, so it is true only
// while the timer, icon storage and ad blocker are all set up.
bool WebControlCallbacks::s_engineRunning = false;

// 6 MiB, or 6291456 bytes. The comparison is strict, so an instance holding exactly this much does
// not by itself ask for an unload.
static const size_t unloadGlobalBytes = 0x600000;

// The owner of an event when it is still a live control, else null.
static WebControl* liveControl(void* owner)
{
    // The membership test must precede the cast, since the control may have been released after
    // the event was queued.
    if (!owner || !WebMultiInstance::contains(owner))
        return nullptr;
    return static_cast<WebControl*>(owner);
}

static void handleExposeEvent(void* data, void* owner)
{
    WebControlOOMNotifier::deliverPending();
    // The lookup follows the delivery, so it reflects whatever set of controls the delivery leaves
    // behind.
    WebControl* control = liveControl(owner);
    if (!control) {
        QVBalAssert(QVBAL_ASSERT_LEVEL_0, "ASSERTION_ASSERT", "pWebControl != NULL", "WebControlCallbacks", 87);
        return;
    }
    // Cleared before the suspension test, so an expose skipped for a suspended control does not
    // leave the flag set.
    control->setPaintPending(false);
    if (control->isSuspended())
        return;
    control->paintExposedRect(static_cast<const int32_t*>(data));
}

static void handleOutOfMemoryEvent()
{
    WebControlOOMNotifier::deliverPending();
    // This event has no owner: it concerns the whole heap, so every control except widgets is
    // stopped.
    for (int32_t i = 0; i < WebMultiInstance::count(); ++i) {
        WebControl* control = WebMultiInstance::at(i);
        if (!control->isWidget())
            control->stopForOutOfMemory();
    }
}

static void handleOpenNewWindowEvent(void* data, void* owner)
{
    WebControlOOMNotifier::deliverPending();
    WebControl* control = liveControl(owner);
    // The address is loaded into the owner itself; no second control is created here.
    if (control && data)
        control->loadURL(static_cast<const char*>(data));
}

static void handleDeferredLoadEvent(void*) { WebControlOOMNotifier::deliverPending(); }

static void handleCollectGarbageEvent() { WebControlOOMNotifier::deliverPending(); }

static void handleReservedEvent(void*) { WebControlOOMNotifier::deliverPending(); }

static void handleReloadEvent(void* owner)
{
    WebControlOOMNotifier::deliverPending();
    if (WebControl* control = liveControl(owner))
        control->reload();
}

// The live control one of whose frames is frame, or null.
static WebControl* controlOfFrame(const void* frame)
{
    for (int32_t i = 0; i < WebMultiInstance::count(); ++i) {
        WebControl* control = WebMultiInstance::at(i);
        for (WebCore::Frame* f = control->mainFrame(); f; f = f->tree()->traverseNext()) {
            // The pointer is only compared, not dereferenced, so a frame that is already gone just
            // finds no match.
            if (f == frame)
                return control;
        }
    }
    return nullptr;
}

// The owner of a smart-link slice is its frame. A slice lays the page out and measures text, so
// it runs only while the engine (and its fonts) runs, inside the allocator instance of the
// control the frame belongs to.
static void handleSmartLinkUpdateEvent(void* owner, intptr_t)
{
    WebControlOOMNotifier::deliverPending();
    if (!owner || !WebControlCallbacks::isEngineRunning())
        return;
    WebControl* control = controlOfFrame(owner);
    if (!control)
        return;
    WMM::InstanceScope scope(control->instanceId());
    // The cast relies on controlOfFrame having found this address in a live frame tree.
    static_cast<WebCore::Frame*>(owner)->smartLinkMap()->update();
}

static void handleCacheToDiskEvent(void* owner)
{
    WebControlOOMNotifier::deliverPending();
    if (WebControl* control = liveControl(owner))
        control->moveCacheToDisk();
}

static void handleCrawlerTimerEvent(void* owner)
{
    WebControlOOMNotifier::deliverPending();
    WebControl* control = liveControl(owner);
    // A control without an automation driver ignores the step.
    if (control && control->automation())
        control->automation()->onAutomationPageDone();
}

static void handleAbortEvent(void* owner)
{
    WebControlOOMNotifier::deliverPending();
    if (WebControl* control = liveControl(owner))
        control->abort();
}

// A feature call the host posted runs unless the control is suspended or exiting.
static void handleFeatureCallEvent(void* owner, intptr_t)
{
    WebControlOOMNotifier::deliverPending();
    WebControl* control = liveControl(owner);
    if (!control || control->isSuspended() || !control->getFeatures())
        return;
    static_cast<WebFeatures*>(control->getFeatures())->runPostedCall();
}

static void exitEngine(void* owner)
{
    WebControlOOMNotifier::deliverPending();
    WebControl* control = liveControl(owner);
    if (!control)
        return;
    // Asked while the control still holds its memory. After the release the used heap could drop
    // below the limit and change the answer.
    bool unload = WebControlCallbacks::canUnloadDLL();
    QVBalDebug(184, "BrCoreControl_ExitEngine: Start: BAL_EVENT_BROWSER_EXIT_ENGINE Event executing \n");
    // The control must not be touched after this call; what follows uses only static state and the
    // saved answer.
    control->release();
    // The order of the tests matters: the module is asked to unload only when no control remains
    // and the memory test called for it, and the memory manager is torn down only if that
    // succeeds.
    if (!WebMultiInstance::count() && unload && WebkitUnloadModule()) {
        QVBalDebug(184, "BrCoreControl_ExitEngine: Dll Unloaded\n");
        QVBalDebug(184, "BrCoreControl_ExitEngine: VM sweep done\n");
        // The allocator goes before its clients, because it was created with pointers to the
        // collector and notifiers that the next call deletes.
        WMM::Allocator::destroy();
        WebControlReleaseMemoryClients();
        QVBalDebug(184, "BrCoreControl_ExitEngine: Memory manager destroy\n");
        QVBalDebug(184, "BrCoreControl_ExitEngine: BROWSER ENGINE UNLOAD COMPLETE  \n");
    }
    QVBalDebug(184, "BrCoreControl_ExitEngine: End: BAL_EVENT_BROWSER_EXIT_ENGINE Event Executed \n");
}

bool WebControlCallbacks::canUnloadDLL()
{
    // Instance 0 is the global one, shared by the controls; without an allocator it counts as
    // empty.
    size_t globalBytes = WMM::Allocator::exists() ? WMM::Allocator::reservedBytes(0) : 0;
    size_t total = QVBalMemGetTotalSize();
    size_t used = QVBalMemGetUsedSize();
    // With a total of 100000000 bytes the heap counts as full from about 81000000 used. A total of
    // zero counts as not full.
    bool heapFull = total && static_cast<float>(used) >= 0.81f * static_cast<float>(total);
    // Any one of the three conditions is enough.
    if (WebControlOOMNotifier::shortageReported() || globalBytes > unloadGlobalBytes || heapFull) {
        QVBalDebug(184, "canUnloadDLL: Must unload DLL...  \n global Instance size: %u\n", (unsigned)globalBytes);
        return true;
    }
    QVBalDebug(184, "canUnloadDLL: Unloading Skipped...\n global Instance size: %u\n OOM: %d\n allocatedSize=%u\n", (unsigned)globalBytes,
        (int)WebControlOOMNotifier::shortageReported(), (unsigned)used);
    return false;
}

void WebControlCallbacks::registerEventHandlers()
{
    QVBalEventCallbacks table;
    // Zeroing leaves each entry that is not assigned below as a null callback.
    memset(&table, 0, sizeof(table));
    table.rmEvent = QVBRmEventHandler;
    table.expose = handleExposeEvent;
    table.outOfMemory = handleOutOfMemoryEvent;
    table.openNewWindow = handleOpenNewWindowEvent;
    table.deferredLoad = handleDeferredLoadEvent;
    table.collectGarbage = handleCollectGarbageEvent;
    table.event16 = handleReservedEvent;
    table.reload = handleReloadEvent;
    table.smartLinkUpdate = handleSmartLinkUpdateEvent;
    table.exitEngine = exitEngine;
    table.loadCleanup = handleCacheToDiskEvent;
    table.autotestStep = handleCrawlerTimerEvent;
    table.abortLoad = handleAbortEvent;
    table.controlNotify = handleFeatureCallEvent;
    // CreateIControl comes here after each control it creates, so registration is repeated with
    // the same entries.
    QVBalRegisterEventCallbacks(&table);
}

// The engine starts with the first control: its timers run on the port's shared timer.
void WebControlCallbacks::startEngine()
{
    WebCore::SharedTimerQvb::install();
    WebCore::IconStorageKrt::init();
    {
        // The ad blocker is set up once and serves until the last control goes, so its memory
        // belongs to instance 0 and not to the control that happened to start the engine.
        WMM::InstanceScope scope(0);
        initAdBlocker();
    }
    s_engineRunning = true;
}

// The engine stops after the last control: its timer and the system fonts are given back.
void WebControlCallbacks::stopEngine()
{
    // Cleared before anything is taken down, so a smart-link event no longer lays out pages or
    // measures text from here on.
    s_engineRunning = false;
    WebCore::IconStorageKrt::exit();
    {
        // The same instance as at the start, so the ad blocker gives its memory back where it was
        // taken.
        WMM::InstanceScope scope(0);
        exitAdBlocker();
    }
    WebCore::SharedTimerQvb::uninstall();
    WebCore::FontCache::releaseSystemFonts();
    WebCore::PageGroup::releaseShared();
}

} // namespace WebControl
