#pragma once

#include "sgl/SglBitmap.h"

namespace WebCore {

// One frame of an image source: its bitmap (possibly subsampled) and the full size the engine
// sees.
class SglImageSourceRec : public SglRefCnt {
public:
    SglImageSourceRec(const SglBitmap& bitmap, int fullWidth, int fullHeight, int sampleSize)
        : m_bitmap(bitmap)
        , m_fullWidth(fullWidth)
        , m_fullHeight(fullHeight)
        , m_sampleSize(sampleSize)
    {
    }

    SglBitmap& bitmap() { return m_bitmap; }
    int fullWidth() const { return m_fullWidth; }
    int fullHeight() const { return m_fullHeight; }
    int sampleSize() const { return m_sampleSize; }
    bool decoded() const { return m_decoded; }
    void setDecoded() { m_decoded = true; }
    // Gives lazily decoded pixels back; they are decoded again when next drawn.
    void releaseDecodedPixels();

private:
    SglBitmap m_bitmap;
    int m_fullWidth;
    int m_fullHeight;
    int m_sampleSize;
    bool m_decoded { false };
};

} // namespace WebCore
