#pragma once

#include "engine/platform/graphics/Generator.h"
#include "engine/platform/graphics/IntSize.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace WebCore {

// Unpremultiplied RGBA bytes of a rectangle of pixels, rows top to bottom.
class ImageData : public GraphicsRefCounted {
public:
    // Null when the size is negative or its byte count does not fit in memory.
    static GraphicsRef<ImageData> create(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    uint8_t* data() { return m_data.data(); }
    const uint8_t* data() const { return m_data.data(); }
    size_t length() const { return m_data.size(); }

private:
    ImageData(int width, int height, size_t bytes)
        : m_width(width)
        , m_height(height)
        , m_data(bytes, 0)
    {
    }

    int m_width;
    int m_height;
    std::vector<uint8_t> m_data;
};

} // namespace WebCore
