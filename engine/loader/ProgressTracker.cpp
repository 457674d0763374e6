/*
 * Turns the byte counts of a page's resources into one estimate and posts it to the loader client
 * of the frame that began the load. The first progressStarted opens the load, further ones raise a
 * frame count, and the progressCompleted that brings the count back to zero closes it. In between,
 * a response sets the expected length of an item, data adds received bytes and completeProgress
 * settles the item. The last two end in update(), which lets the value rise but not fall.
 */
#include "engine/loader/ProgressTracker.h"

#include "engine/loader/FrameLoader.h"
#include "engine/loader/FrameLoaderClient.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/SmartLinkMap.h"
#include "engine/platform/network/ResourceResponse.h"
#include "platform/QVBalDebug.h"

namespace WebCore {

// What a resource of unknown length is expected to weigh.
static const long long defaultResourceLength = 16 * 1024;

void ProgressTracker::reset()
{
    m_items.clear();
    m_totalPageAndResourceBytesToLoad = 0;
    m_totalBytesReceived = 0;
    m_progressValue = 0;
    m_numProgressTrackedFrames = 0;
    m_originatingProgressFrame = nullptr;
}

void ProgressTracker::progressStarted(Frame* frame)
{
    // reset() puts the value at 0, so the initial value has to be set after it. Frames that start
    // while a load runs join it and leave the totals alone.
    if (!m_numProgressTrackedFrames) {
        reset();
        m_progressValue = initialProgressValue;
        m_originatingProgressFrame = frame;
        frame->loader()->client()->postProgressStartedNotification();
    }
    ++m_numProgressTrackedFrames;
}

void ProgressTracker::progressCompleted(Frame*)
{
    // A completion without a matching start is ignored, which keeps the count from going negative.
    if (m_numProgressTrackedFrames <= 0)
        return;
    if (--m_numProgressTrackedFrames)
        return;
    finalProgressComplete();
}

void ProgressTracker::finalProgressComplete()
{
    // Held here because reset() drops the member reference while completeLoad() still needs the
    // frame.
    RefPtr<Frame> frame = m_originatingProgressFrame;
    Page* page = frame ? frame->page() : nullptr;
    bool messenger = page && page->chromeClient() && page->chromeClient()->isMessenger();
    if (messenger)
        m_completing = true;
    // The client reads 1 during both notifications. reset() then clears it, so it is set once more
    // and estimatedProgress() stays at 1 until the next load starts.
    m_progressValue = 1;
    if (frame) {
        frame->loader()->client()->postProgressEstimateChangedNotification();
        frame->loader()->client()->postProgressFinishedNotification();
    }
    reset();
    m_progressValue = 1;
    QVBalDebug(QVBAL_TRACE_PERF, "Orsolin Page Load Complete\n");
    if (frame)
        completeLoad(frame.get());
    if (messenger)
        m_completing = false;
}

// The port's steps after a page stands: held repaints go out and numbers in the text are
// looked for, unless that search already runs.
void ProgressTracker::completeLoad(Frame* frame)
{
    Page* page = frame->page();
    if (!page)
        return;
    ChromeClient* chrome = page->chromeClient();
    if (frame->view() && chrome && !chrome->isWidget()) {
        // Parents that are not frame views are stepped over, so the climb reaches the outer frames
        // as well.
        for (Widget* view = frame->view(); view; view = view->parent()) {
            if (view->isFrameView())
                static_cast<FrameView*>(view)->completeDeferredRepaints();
        }
    }
    FrameLoaderClient* client = frame->loader()->client();
    if (client->wantsSmartLinkDetection() && !frame->smartLinkMap()->isRunning())
        client->startSmartLinkDetection();
}

void ProgressTracker::incrementProgress(unsigned long identifier, const ResourceResponse& response)
{
    if (!m_numProgressTrackedFrames)
        return;
    Item& item = m_items[identifier];
    long long length = response.expectedContentLength() > 0 ? response.expectedContentLength() : defaultResourceLength;
    // Adding the difference lets a second response for the same identifier replace the first
    // estimate: 16384 followed by 50000 adds 33616.
    m_totalPageAndResourceBytesToLoad += length - item.estimatedLength;
    item.estimatedLength = length;
}

void ProgressTracker::incrementProgress(unsigned long identifier, const char*, int length)
{
    if (!m_numProgressTrackedFrames || length <= 0)
        return;
    auto it = m_items.find(identifier);
    // Items are made by the response, so data for an identifier without one is not counted.
    if (it == m_items.end())
        return;
    Item& item = it->second;
    item.bytesReceived += length;
    m_totalBytesReceived += length;
    // A resource longer than announced: expect as much again.
    if (item.bytesReceived > item.estimatedLength) {
        // With 16384 expected and 20000 received, the item now expects 40000 and the total grows
        // by 23616.
        long long grown = item.bytesReceived * 2;
        m_totalPageAndResourceBytesToLoad += grown - item.estimatedLength;
        item.estimatedLength = grown;
    }
    update();
}

void ProgressTracker::completeProgress(unsigned long identifier)
{
    auto it = m_items.find(identifier);
    if (it == m_items.end())
        return;
    // After this step the item weighs in the total just what arrived: 40000 expected and 25000
    // received takes off 15000.
    Item& item = it->second;
    // What did not come is not waited for.
    m_totalPageAndResourceBytesToLoad -= item.estimatedLength - item.bytesReceived;
    m_items.erase(it);
    update();
}

void ProgressTracker::update()
{
    if (!m_numProgressTrackedFrames || m_totalPageAndResourceBytesToLoad <= 0)
        return;
    double fraction = static_cast<double>(m_totalBytesReceived) / m_totalPageAndResourceBytesToLoad;
    // Half of the bytes gives 0.1 + 0.8 * 0.5 = 0.5. The stretch above 0.9 is left to
    // finalProgressComplete().
    double value = initialProgressValue + (finalProgressValue - initialProgressValue) * std::min(1.0, fraction);
    // A newly announced resource enlarges the total and lowers the fraction; the shown value then
    // waits until the bytes catch up.
    if (value <= m_progressValue)
        return;
    m_progressValue = value;
    if (m_originatingProgressFrame)
        m_originatingProgressFrame->loader()->client()->postProgressEstimateChangedNotification();
}

} // namespace WebCore
