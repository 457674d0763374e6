/*
 * Backs a bitmap with a pixel reference built from the shared stream, the bitmap's own format and
 * the sample size.
 */
#include "port/platform/graphics/Sgl/BitmapAllocatorSgl.h"

#include "port/platform/graphics/Sgl/SharedBufferStream.h"

namespace WebCore {

BitmapAllocatorSgl::BitmapAllocatorSgl(SharedBufferStream* stream, int sampleSize)
    : m_stream(stream)
    , m_sampleSize(sampleSize)
{
    // Held until the destructor, so the stream outlives the allocator.
    m_stream->ref();
}

BitmapAllocatorSgl::~BitmapAllocatorSgl() { m_stream->unref(); }

bool BitmapAllocatorSgl::allocPixelRef(SglBitmap* bitmap, SglColorTable*)
{
    SglImageRef* ref = new SglImageRef(m_stream, bitmap->config(), m_sampleSize);
    bitmap->setPixelRef(ref);
    ref->unref();
    return true;
}

} // namespace WebCore
