#pragma once

#include "engine/platform/graphics/Image.h"
#include "sgl/SglBitmap.h"

namespace WebCore {

// An image of one frame over a bitmap whose pixels it shares.
class StillImage : public Image {
public:
    static StillImage* create(const SglBitmap& bitmap) { return new StillImage(bitmap); }

    IntSize size() const override { return IntSize(m_bitmap.width(), m_bitmap.height()); }
    NativeImagePtr nativeImageForCurrentFrame() override { return &m_bitmap; }
    void draw(GraphicsContext*, const FloatRect& destination, const FloatRect& source, CompositeOperator) override;

private:
    explicit StillImage(const SglBitmap&);

    SglBitmap m_bitmap;
};

} // namespace WebCore
