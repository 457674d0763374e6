#pragma once

#include "engine/platform/Timer.h"
#include "engine/platform/graphics/Color.h"
#include "engine/platform/graphics/Image.h"
#include "engine/platform/graphics/ImageSource.h"
#include "engine/wtf/Vector.h"

#include <memory>

namespace WebCore {

// An image decoded from its data through an image source, with its frames cached and its
// animation run by an engine timer.
class BitmapImage : public Image {
public:
    static BitmapImage* create(ImageObserver* observer = nullptr) { return new BitmapImage(observer); }
    // An image of one frame sharing the bitmap's pixels (port).
    static BitmapImage* create(const SglBitmap&);
    ~BitmapImage() override;

    bool isBitmapImage() const override { return true; }
    IntSize size() const override;
    size_t frameCount();
    size_t currentFrame() const { return m_currentFrame; }
    int repetitionsComplete() const { return m_repetitionsComplete; }
    bool animationFinished() const { return m_animationFinished; }
    bool isAnimating() const { return m_frameTimer != nullptr; }
    bool isSolidColor() const { return m_isSolidColor; }
    Color solidColor() const { return m_solidColor; }
    void setURL(const String& url) { m_source.setURL(url); }
    ImageSource& source() { return m_source; }

    NativeImagePtr nativeImageForCurrentFrame() override;
    void draw(GraphicsContext*, const FloatRect& destination, const FloatRect& source, CompositeOperator) override;
    void drawPattern(GraphicsContext*, const FloatRect& tileRect, const AffineTransform& patternTransform, const FloatPoint& phase,
        CompositeOperator, const FloatRect& destination) override;

    void startAnimation() override { startAnimation(true); }
    void stopAnimation() override;
    void resetAnimation() override;
    void destroyDecodedData(bool incremental = false) override { releaseDecodedFrames(incremental, false); }
    unsigned decodedSize() const override { return m_decodedSize; }

    // Releases decoded frames: only the last one when incremental, else all of them (and the
    // source reads its data again); keepNearby keeps the current and the next frame.
    virtual void releaseDecodedFrames(bool incremental, bool keepNearby);
    // Schedules the next frame of an animation; with catchUp, frames whose time has passed
    // are skipped and the next one is shown at once.
    virtual void startAnimation(bool catchUp);

    // Animations whose decoded frames together pass this are not kept decoded.
    static const uint64_t s_largeAnimationBytes = 5242880;
    // The decoded bytes of frames frames of size, in 64 bits.
    static uint64_t decodedBytes(uint64_t frames, const IntSize&);

protected:
    explicit BitmapImage(ImageObserver*);
    bool dataChanged(bool allDataReceived) override;

private:
    struct FrameData {
        NativeFrameRecord m_frame { nullptr };
        float m_duration { 0 };
        bool m_hasAlpha { true };
        bool m_isComplete { false };
    };

    NativeFrameRecord frameAtIndex(size_t);
    NativeImagePtr bitmapAtIndex(size_t);
    float frameDurationAtIndex(size_t);
    void cacheFrame(size_t);
    void releaseFrames(bool incompleteOnly);
    bool shouldAnimate();
    void advanceAnimation(Timer<BitmapImage>*);
    // Moves to the next frame; false when the animation has ended (or paused).
    bool internalAdvanceAnimation(bool skippingFrames);
    void notifyObserverAndTrimDecodedData();
    void changeDecodedSize(int64_t delta);
    bool frameIsCompleteAtIndex(size_t);
    // Marks a one-pixel image single-coloured with its colour (port).
    void checkForSolidColor();
    // After drawing into a 32-bit target a still image gives its decoded pixels back (port).
    void releaseDecodedPixelsAfterDrawing(GraphicsContext*);

    ImageSource m_source;
    mutable IntSize m_size;
    mutable bool m_haveSize { false };
    Vector<FrameData> m_frames;
    size_t m_currentFrame { 0 };
    std::unique_ptr<Timer<BitmapImage>> m_frameTimer;
    int m_repetitionsComplete { 0 };
    double m_desiredFrameStartTime { 0 };
    bool m_animationFinished { false };
    bool m_allDataReceived { false };
    bool m_isSolidColor { false };
    Color m_solidColor;
    unsigned m_decodedSize { 0 };
};

} // namespace WebCore
