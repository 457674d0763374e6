// GIF movie: two screens (the current and the previous image) and the disposal methods.
#include "sgl/SglGifReader.h"
#include "sgl/SglImageDecoderPriv.h"
#include "sgl/SglMovie.h"

#include <cstring>
#include <initializer_list>

namespace {

// A movie holds at most this many frames and this many bytes of frame indices.
const int kMaxMovieFrames = 64;
// Indices take one byte a pixel, so a 1024 x 1024 movie can hold four full-screen frames; frames
// past the limit are dropped.
const uint64_t kMaxMovieIndexBytes = 4ull * 1024 * 1024;
// The two screens of a movie hold at most this many pixels each.
const uint64_t kMaxMovieScreenPixels = 1024 * 1024;
// A frame without a delay counts this long in the duration.
const uint32_t kZeroDelayMs = 67;

// Frames are composed in order onto m_current, because each one may cover only part of the screen.
// m_previous holds the screen as it was before the last frame was drawn, and m_shown is the index
// of that frame, or -1 before the first.
class SglGIFMovie : public SglMovie {
public:
    bool init(const void* data, size_t length);
    int width() const override { return m_gif.width(); }
    int height() const override { return m_gif.height(); }
    uint32_t duration() const override;
    int frameCount() const override { return m_gif.frameCount(); }
    int frameDelay(int index) const override;
    bool showFrame(int index) override;
    const SglBitmap& bitmap() const override { return m_current; }

private:
    void clearRect(const SglIRect&);
    void drawFrame(int index);

    SglGifReader m_gif;
    SglBitmap m_current;
    SglBitmap m_previous;
    int m_shown { -1 };
};

bool SglGIFMovie::init(const void* data, size_t length)
{
    SglGifReader screen;
    // A first pass reads only the screen size, so an oversized screen is refused before any frame
    // memory is taken.
    if (!screen.read(data, length, 1, 0, true) || (uint64_t)screen.width() * screen.height() > kMaxMovieScreenPixels)
        return false;
    if (!m_gif.read(data, length, kMaxMovieFrames, kMaxMovieIndexBytes))
        return false;
    // Both screens share one configuration and size, which the whole-buffer copies in showFrame
    // rely on.
    for (SglBitmap* screen : { &m_current, &m_previous }) {
        screen->setConfig(SglBitmap::kARGB_8888_Config, width(), height());
        if (!SglDecoderPixelRef::AllocPixels(screen, nullptr))
            return false;
    }
    return true;
}

uint32_t SglGIFMovie::duration() const
{
    uint64_t total = 0;
    for (int i = 0; i < frameCount(); ++i) {
        int delay = m_gif.frame(i).delayMs;
        // Zero delays count only in movies of several frames: delays 0, 100 and 0 give 67 + 100 +
        // 67 = 234 ms, while a single frame without a delay gives 0. frameDelay still reports the
        // stored 0.
        total += delay ? (uint32_t)delay : (frameCount() > 1 ? kZeroDelayMs : 0);
    }
    return total > UINT32_MAX ? UINT32_MAX : (uint32_t)total;
}

int SglGIFMovie::frameDelay(int index) const
{
    if (index < 0 || index >= frameCount())
        return 0;
    return m_gif.frame(index).delayMs;
}

void SglGIFMovie::clearRect(const SglIRect& rect)
{
    SglIRect area = rect;
    // Frame rectangles may reach outside the screen, so rows are addressed only within the clipped
    // area.
    if (!area.intersect(SglIRect::MakeWH(width(), height())))
        return;
    for (int y = area.fTop; y < area.fBottom; ++y)
        std::memset(m_current.getAddr32(area.fLeft, y), 0, (size_t)area.width() * 4);
}

void SglGIFMovie::drawFrame(int index)
{
    const SglGifFrame& frame = m_gif.frame(index);
    SglIRect area = frame.rect;
    if (!area.intersect(SglIRect::MakeWH(width(), height())))
        return;
    for (int y = area.fTop; y < area.fBottom; ++y) {
        for (int x = area.fLeft; x < area.fRight; ++x) {
            SglPMColor color;
            if (m_gif.framePixel(frame, x, y, &color))
                *m_current.getAddr32(x, y) = color;
        }
    }
}

bool SglGIFMovie::showFrame(int index)
{
    if (index < 0 || index >= frameCount())
        return false;
    // Composition only runs forward, so going back, or asking for the shown frame again, replays
    // from frame 0. Going from frame 3 to 5 draws just 4 and 5.
    if (m_shown < 0 || index <= m_shown) {
        // A new loop: frame 0 goes onto a cleared screen.
        m_current.eraseColor(SGL_ColorTRANSPARENT);
        m_previous.eraseColor(SGL_ColorTRANSPARENT);
        m_shown = -1;
    }
    for (int i = m_shown + 1; i <= index; ++i) {
        // A frame's disposal takes effect only when the next one is due: 2 clears its rectangle to
        // transparent, 3 brings back the screen from before it was drawn, and other values leave
        // it in place.
        if (i > 0) {
            const SglGifFrame& last = m_gif.frame(i - 1);
            if (last.disposal == 2)
                clearRect(last.rect);
            else if (last.disposal == 3)
                std::memcpy(m_current.getPixels(), m_previous.getPixels(), m_current.getSize());
        }
        // Saved after the disposal and before drawing, so that disposal 3 of frame i can undo
        // exactly that frame.
        std::memcpy(m_previous.getPixels(), m_current.getPixels(), m_current.getSize());
        drawFrame(i);
    }
    m_shown = index;
    return true;
}

} // namespace

SglMovie* SglMovie::DecodeMemory(const void* data, size_t length)
{
    if (SglImageDecoder::DetectFormat(data, length) != SglImageDecoder::kGIF_Format)
        return nullptr;
    auto movie = new SglGIFMovie;
    if (!movie->init(data, length)) {
        movie->unref();
        return nullptr;
    }
    return movie;
}
