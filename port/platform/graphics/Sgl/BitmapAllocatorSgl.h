#pragma once

#include "sgl/SglImageDecoder.h"

namespace WebCore {

class SharedBufferStream;

// Gives bitmaps a pixel store that decodes the resource data when the pixels are locked, so
// that decoded pixels exist only while an image is drawn.
class BitmapAllocatorSgl : public SglBitmapAllocator {
public:
    BitmapAllocatorSgl(SharedBufferStream*, int sampleSize);
    ~BitmapAllocatorSgl() override;
    bool allocPixelRef(SglBitmap*, SglColorTable*) override;

private:
    SharedBufferStream* m_stream;
    int m_sampleSize;
};

} // namespace WebCore
