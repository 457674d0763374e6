/*
 * Caches the frames that an image source decodes and steps through them as an animation, keeping a
 * total of decoded bytes whose changes are reported to the observer. cacheFrame fills a slot on
 * demand, and releaseFrames and releaseDecodedFrames empty slots; all three adjust the total.
 * startAnimation either sets a one-shot timer or catches up at once, and the timer leads to
 * internalAdvanceAnimation, which moves the current frame and notifies the observer. The timer
 * path sets no new timer itself, so the animation goes on only when startAnimation is called
 * again.
 */
#include "engine/platform/graphics/BitmapImage.h"

#include "engine/platform/graphics/ImageObserver.h"
#include "engine/wtf/CurrentTime.h"

#include <algorithm>
#include <climits>

namespace WebCore {

BitmapImage::BitmapImage(ImageObserver* observer)
    : Image(observer)
{
}

BitmapImage::~BitmapImage()
{
    // The timer calls back into this object, so it goes before the frames do.
    stopAnimation();
    releaseFrames(false);
}

IntSize BitmapImage::size() const
{
    // The source is asked until it knows the size, which is then cached. Until that happens m_size
    // is returned as it stands.
    if (!m_haveSize && m_source.isSizeAvailable()) {
        m_size = m_source.size();
        m_haveSize = true;
    }
    return m_size;
}

size_t BitmapImage::frameCount() { return m_source.frameCount(); }

bool BitmapImage::dataChanged(bool allDataReceived)
{
    // Frames made from partial data are made again from the new data.
    releaseFrames(true);
    m_allDataReceived = allDataReceived;
    m_source.setData(m_data.get(), allDataReceived);
    return m_source.isSizeAvailable();
}

// An animation that has fallen this far behind starts its timing again.
static const double s_animationResyncSeconds = 5 * 60;

uint64_t BitmapImage::decodedBytes(uint64_t frames, const IntSize& size)
{
    // Widened before multiplying: 10 frames of 20000 x 10000 take 8,000,000,000 bytes, more than
    // 32 bits hold. A negative dimension counts as 0.
    return frames * static_cast<uint64_t>(std::max(0, size.width())) * static_cast<uint64_t>(std::max(0, size.height())) * 4;
}

void BitmapImage::changeDecodedSize(int64_t delta)
{
    if (!delta)
        return;
    // The total is held between 0 and UINT_MAX and the reported change within int, because both
    // are narrower than the 64-bit sum.
    int64_t size = std::max<int64_t>(0, static_cast<int64_t>(m_decodedSize) + delta);
    m_decodedSize = static_cast<unsigned>(std::min<int64_t>(size, UINT_MAX));
    if (m_imageObserver)
        m_imageObserver->decodedSizeChanged(this, static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(delta, INT_MAX))));
}

void BitmapImage::releaseFrames(bool incompleteOnly)
{
    int64_t released = 0;
    for (FrameData& frame : m_frames) {
        if (!frame.m_frame || (incompleteOnly && frame.m_isComplete))
            continue;
        ImageSource::releaseFrame(frame.m_frame);
        // Clearing the slot keeps the frame from being released twice and makes a later request
        // decode it again.
        frame = FrameData();
        released += static_cast<int64_t>(decodedBytes(1, size()));
    }
    // When only incomplete frames go, the vector keeps its length, so the complete ones stay at
    // their indices.
    if (!incompleteOnly)
        m_frames.clear();
    changeDecodedSize(-released);
}

void BitmapImage::cacheFrame(size_t index)
{
    size_t count = frameCount();
    if (index >= count)
        return;
    // The count can grow as data arrives; growing the vector keeps the frames already cached.
    if (m_frames.size() < count)
        m_frames.resize(count);
    FrameData& frame = m_frames[index];
    bool hadFrame = frame.m_frame;
    if (frame.m_frame)
        ImageSource::releaseFrame(frame.m_frame);
    frame.m_frame = m_source.createFrameAtIndex(index);
    // The total changes only when the slot goes from empty to filled or back. Replacing one frame
    // with another leaves it alone, and a null result in place of an old frame takes one frame
    // off.
    if (hadFrame != static_cast<bool>(frame.m_frame))
        changeDecodedSize((frame.m_frame ? 1 : -1) * static_cast<int64_t>(decodedBytes(1, size())));
    frame.m_duration = m_source.frameDurationAtIndex(index);
    frame.m_hasAlpha = m_source.frameHasAlphaAtIndex(index);
    frame.m_isComplete = m_source.frameIsCompleteAtIndex(index);
    // Only a still image can be treated as a single colour.
    if (!index && count == 1)
        checkForSolidColor();
}

NativeFrameRecord BitmapImage::frameAtIndex(size_t index)
{
    if (index >= frameCount())
        return nullptr;
    // A slot left null by an earlier attempt is tried again on each call.
    if (index >= m_frames.size() || !m_frames[index].m_frame)
        cacheFrame(index);
    return index < m_frames.size() ? m_frames[index].m_frame : nullptr;
}

float BitmapImage::frameDurationAtIndex(size_t index)
{
    // The duration is stored with the frame, so asking for it decodes a frame that is not cached.
    // An index out of range gives 0.
    if (index >= m_frames.size() || !m_frames[index].m_frame)
        cacheFrame(index);
    return index < m_frames.size() ? m_frames[index].m_duration : 0;
}

NativeImagePtr BitmapImage::nativeImageForCurrentFrame() { return bitmapAtIndex(m_currentFrame); }

bool BitmapImage::shouldAnimate()
{
    // Nothing moves until all the data is in, even if several frames can be decoded already.
    return frameCount() > 1 && !m_animationFinished && m_allDataReceived;
}

bool BitmapImage::frameIsCompleteAtIndex(size_t index)
{
    // A cached frame answers for itself; otherwise the source is asked and no frame is made.
    if (index < m_frames.size() && m_frames[index].m_frame)
        return m_frames[index].m_isComplete;
    return m_source.frameIsCompleteAtIndex(index);
}

void BitmapImage::startAnimation(bool catchUp)
{
    // A pending timer already stands for the next step, so repeated calls do not push it back.
    if (m_frameTimer || !shouldAnimate())
        return;
    size_t count = frameCount();
    double duration = frameDurationAtIndex(m_currentFrame);
    double now = currentTime();
    // Counting from the last due time keeps small delays from adding up: a frame due at 10.0 and
    // lasting 0.1 makes the next due at 10.1, even if this runs at 10.03. Zero means that no
    // timing has begun.
    m_desiredFrameStartTime = m_desiredFrameStartTime ? m_desiredFrameStartTime + duration : now + duration;
    // Without this, a long gap would make the loop below step through every frame missed.
    if (now - m_desiredFrameStartTime > s_animationResyncSeconds)
        m_desiredFrameStartTime = now + duration;
    size_t nextFrame = (m_currentFrame + 1) % count;
    if (!m_allDataReceived && !frameIsCompleteAtIndex(nextFrame))
        return;
    // The loop count may come after the frames: wait for it before passing the last frame.
    if (!m_allDataReceived && m_source.repetitionCount() == 1 && m_currentFrame >= count - 1)
        return;
    // A slow first loop is not made up for by skipping frames of the later ones.
    if (!nextFrame && !m_repetitionsComplete && m_desiredFrameStartTime < now)
        m_desiredFrameStartTime = now;
    // A due time already past gives a delay of 0.
    if (!catchUp || now < m_desiredFrameStartTime) {
        m_frameTimer = std::make_unique<Timer<BitmapImage>>(this, &BitmapImage::advanceAnimation);
        m_frameTimer->startOneShot(std::max(m_desiredFrameStartTime - now, 0.0));
        return;
    }
    // Frames whose time has passed as well are skipped without telling the observer.
    for (size_t afterNext = (nextFrame + 1) % count; frameIsCompleteAtIndex(afterNext); afterNext = (nextFrame + 1) % count) {
        // The next frame is skipped if its successor is due too. At 10.45, with the next frame due
        // at 10.1 and frames of 0.1, three are skipped and the one due at 10.4 is left to show.
        double afterNextStart = m_desiredFrameStartTime + frameDurationAtIndex(nextFrame);
        if (now < afterNextStart)
            break;
        // Skipping does not ask about pausing, so false means that the repetitions ran out and
        // nothing more is to be scheduled.
        if (!internalAdvanceAnimation(true))
            return;
        m_desiredFrameStartTime = afterNextStart;
        nextFrame = afterNext;
    }
    // Shows the due frame now; the inner call does not catch up, so it goes no deeper than setting
    // a timer.
    if (internalAdvanceAnimation(false))
        startAnimation(false);
}

void BitmapImage::stopAnimation() { m_frameTimer.reset(); }

// Clears the end mark and the loop count along with the position, so a finished animation can run
// again.
void BitmapImage::resetAnimation()
{
    stopAnimation();
    m_currentFrame = 0;
    m_repetitionsComplete = 0;
    m_desiredFrameStartTime = 0;
    m_animationFinished = false;
    // A large animation is decoded again from its first frame rather than kept.
    if (decodedBytes(frameCount(), size()) > s_largeAnimationBytes)
        releaseDecodedFrames(false, false);
}

void BitmapImage::advanceAnimation(Timer<BitmapImage>*)
{
    // The timer is not touched again once it has called here, so it can go now; drawing
    // the next frame starts a new one.
    m_frameTimer.reset();
    internalAdvanceAnimation(false);
}

bool BitmapImage::internalAdvanceAnimation(bool skippingFrames)
{
    stopAnimation();
    // Asked before anything moves, so a paused animation stays on its frame.
    if (!skippingFrames && m_imageObserver && m_imageObserver->shouldPauseAnimation(this))
        return false;
    ++m_currentFrame;
    if (m_currentFrame >= frameCount()) {
        ++m_repetitionsComplete;
        // A repetition count of 0 loops for ever.
        int repetitions = m_source.repetitionCount();
        // With a count of 2, the first pass over the end makes the loop count 1 and play returns
        // to frame 0; the second makes it 2 and ends the animation.
        if (repetitions > 0 && m_repetitionsComplete >= repetitions) {
            m_animationFinished = true;
            m_desiredFrameStartTime = 0;
            // The index has just gone past the end, so it is put back on the last frame.
            m_currentFrame = frameCount() - 1;
            // Skipping ran past the end: the last frame is still to be shown.
            if (skippingFrames)
                notifyObserverAndTrimDecodedData();
            return false;
        }
        m_currentFrame = 0;
    }
    if (!skippingFrames)
        notifyObserverAndTrimDecodedData();
    return true;
}

void BitmapImage::notifyObserverAndTrimDecodedData()
{
    if (m_imageObserver)
        m_imageObserver->animationAdvanced(this);
    // A large animation keeps just the current and the next frame, and decodes the others again in
    // each loop.
    if (decodedBytes(frameCount(), size()) > s_largeAnimationBytes)
        releaseDecodedFrames(false, true);
}

void BitmapImage::releaseDecodedFrames(bool incremental, bool keepNearby)
{
    if (m_frames.empty())
        return;
    // At least 1, so that the remainder below never divides by zero.
    size_t count = std::max<size_t>(1, frameCount());
    size_t nextFrame = (m_currentFrame + 1) % count;
    int64_t released = 0;
    // Starting at the last slot limits an incremental release to that one.
    for (size_t i = incremental ? m_frames.size() - 1 : 0; i < m_frames.size(); ++i) {
        FrameData& frame = m_frames[i];
        if (!frame.m_frame || (keepNearby && (i == m_currentFrame || i == nextFrame)))
            continue;
        ImageSource::releaseFrame(frame.m_frame);
        frame = FrameData();
        released += static_cast<int64_t>(decodedBytes(1, size()));
    }
    changeDecodedSize(-released);
    // The source is cleared only when there is data to fill it from again.
    if (incremental || !m_data)
        return;
    // The source starts again from the data; frames kept nearby stay valid on their own.
    m_source.clear();
    m_haveSize = false;
    m_source.setData(m_data.get(), m_allDataReceived);
}

} // namespace WebCore
