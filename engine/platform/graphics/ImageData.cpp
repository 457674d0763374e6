/*
 * Allocates zeroed pixel storage, reporting bad sizes and failed allocations alike as a null
 * reference.
 */
#include "engine/platform/graphics/ImageData.h"

#include <new>

namespace WebCore {

GraphicsRef<ImageData> ImageData::create(int width, int height)
{
    if (width < 0 || height < 0)
        return GraphicsRef<ImageData>();
    // Widened before multiplying: even two largest ints times 4 stay below 2^64, so the limit
    // check sees the true count. A zero side gives an object with no bytes.
    uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (bytes > static_cast<uint64_t>(INT32_MAX))
        return GraphicsRef<ImageData>();
    try {
        return GraphicsRef<ImageData>::adopt(new ImageData(width, height, static_cast<size_t>(bytes)));
    } catch (const std::bad_alloc&) {
        return GraphicsRef<ImageData>();
    }
}

} // namespace WebCore
