#include "engine/platform/graphics/ImageData.h"

#include <new>

namespace WebCore {

ImageData* ImageData::create(int width, int height)
{
    if (width < 0 || height < 0)
        return nullptr;
    uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (bytes > static_cast<uint64_t>(INT32_MAX))
        return nullptr;
    try {
        return new ImageData(width, height, static_cast<size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace WebCore
