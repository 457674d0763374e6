#include "engine/loader/ProgressTracker.h"

#include "engine/loader/FrameLoader.h"
#include "engine/loader/FrameLoaderClient.h"
#include "engine/page/Frame.h"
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
    if (m_numProgressTrackedFrames <= 0)
        return;
    if (--m_numProgressTrackedFrames)
        return;
    finalProgressComplete();
}

void ProgressTracker::finalProgressComplete()
{
    RefPtr<Frame> frame = m_originatingProgressFrame;
    m_progressValue = 1;
    if (frame) {
        frame->loader()->client()->postProgressEstimateChangedNotification();
        frame->loader()->client()->postProgressFinishedNotification();
    }
    reset();
    m_progressValue = 1;
    QVBalDebug(QVBAL_TRACE_PERF, "Orsolin Page Load Complete\n");
}

void ProgressTracker::incrementProgress(unsigned long identifier, const ResourceResponse& response)
{
    if (!m_numProgressTrackedFrames)
        return;
    Item& item = m_items[identifier];
    long long length = response.expectedContentLength() > 0 ? response.expectedContentLength() : defaultResourceLength;
    m_totalPageAndResourceBytesToLoad += length - item.estimatedLength;
    item.estimatedLength = length;
}

void ProgressTracker::incrementProgress(unsigned long identifier, const char*, int length)
{
    if (!m_numProgressTrackedFrames || length <= 0)
        return;
    auto it = m_items.find(identifier);
    if (it == m_items.end())
        return;
    Item& item = it->second;
    item.bytesReceived += length;
    m_totalBytesReceived += length;
    // A resource longer than announced: expect as much again.
    if (item.bytesReceived > item.estimatedLength) {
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
    double value = initialProgressValue + (finalProgressValue - initialProgressValue) * std::min(1.0, fraction);
    if (value <= m_progressValue)
        return;
    m_progressValue = value;
    if (m_originatingProgressFrame)
        m_originatingProgressFrame->loader()->client()->postProgressEstimateChangedNotification();
}

} // namespace WebCore
