#include "engine/platform/graphics/BitmapImage.h"

#include "engine/platform/graphics/ImageObserver.h"

namespace WebCore {

BitmapImage::BitmapImage(ImageObserver* observer)
    : Image(observer)
{
}

BitmapImage::~BitmapImage()
{
    stopAnimation();
    releaseFrames(false);
}

IntSize BitmapImage::size() const
{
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

void BitmapImage::releaseFrames(bool incompleteOnly)
{
    for (FrameData& frame : m_frames) {
        if (!frame.m_frame || (incompleteOnly && frame.m_isComplete))
            continue;
        ImageSource::releaseFrame(frame.m_frame);
        frame = FrameData();
    }
    if (!incompleteOnly)
        m_frames.clear();
}

void BitmapImage::cacheFrame(size_t index)
{
    size_t count = frameCount();
    if (index >= count)
        return;
    if (m_frames.size() < count)
        m_frames.resize(count);
    FrameData& frame = m_frames[index];
    if (frame.m_frame)
        ImageSource::releaseFrame(frame.m_frame);
    frame.m_frame = m_source.createFrameAtIndex(index);
    frame.m_duration = m_source.frameDurationAtIndex(index);
    frame.m_hasAlpha = m_source.frameHasAlphaAtIndex(index);
    frame.m_isComplete = m_source.frameIsCompleteAtIndex(index);
    if (!index && count == 1)
        checkForSolidColor();
}

NativeFrameRecord BitmapImage::frameAtIndex(size_t index)
{
    if (index >= frameCount())
        return nullptr;
    if (index >= m_frames.size() || !m_frames[index].m_frame)
        cacheFrame(index);
    return index < m_frames.size() ? m_frames[index].m_frame : nullptr;
}

float BitmapImage::frameDurationAtIndex(size_t index)
{
    if (index >= m_frames.size() || !m_frames[index].m_frame)
        cacheFrame(index);
    return index < m_frames.size() ? m_frames[index].m_duration : 0;
}

NativeImagePtr BitmapImage::nativeImageForCurrentFrame() { return bitmapAtIndex(m_currentFrame); }

bool BitmapImage::shouldAnimate()
{
    return frameCount() > 1 && !m_animationFinished && m_allDataReceived;
}

void BitmapImage::startAnimation()
{
    if (m_frameTimer || !shouldAnimate())
        return;
    m_frameTimer = std::make_unique<Timer<BitmapImage>>(this, &BitmapImage::advanceAnimation);
    m_frameTimer->startOneShot(frameDurationAtIndex(m_currentFrame));
}

void BitmapImage::stopAnimation() { m_frameTimer.reset(); }

void BitmapImage::resetAnimation()
{
    stopAnimation();
    m_currentFrame = 0;
    m_repetitionsComplete = 0;
    m_animationFinished = false;
}

void BitmapImage::advanceAnimation(Timer<BitmapImage>*)
{
    // The timer is not touched again once it has called here, so it can go now; drawing
    // the next frame starts a new one.
    m_frameTimer.reset();
    if (m_imageObserver && m_imageObserver->shouldPauseAnimation(this))
        return;
    ++m_currentFrame;
    if (m_currentFrame >= frameCount()) {
        ++m_repetitionsComplete;
        // A repetition count of 0 loops for ever.
        int repetitions = m_source.repetitionCount();
        if (repetitions > 0 && m_repetitionsComplete >= repetitions) {
            m_animationFinished = true;
            m_currentFrame = frameCount() - 1;
            return;
        }
        m_currentFrame = 0;
    }
    if (m_imageObserver)
        m_imageObserver->animationAdvanced(this);
}

void BitmapImage::destroyDecodedData(bool incremental)
{
    // An animation's frames are composed from all that came before them: they stay.
    if (frameCount() > 1 && incremental)
        return;
    releaseFrames(false);
}

} // namespace WebCore
