#include "port/platform/graphics/Sgl/StillImageSgl.h"

#include "engine/platform/graphics/GraphicsContext.h"
#include "sgl/SglCanvas.h"

#include <cmath>

namespace WebCore {

StillImage::StillImage(const SglBitmap& bitmap)
    : m_bitmap(bitmap)
{
    m_bitmap.lockPixels();
}

void StillImage::draw(GraphicsContext* context, const FloatRect& destination, const FloatRect& source, CompositeOperator op)
{
    if (!context || context->paintingDisabled() || destination.isEmpty() || source.isEmpty() || !m_bitmap.readyToDraw())
        return;
    SglIRect src;
    SglRect(source).round(&src);
    SglRect dst;
    context->getCTM().matrix().mapRect(&dst, destination);
    SglPaint paint;
    paint.setFilterBitmap(true);
    // The composite operator's transfer mode is set by the context for fills; images use it directly.
    context->save();
    context->setCompositeOperation(op);
    context->canvas()->drawBitmapRect(m_bitmap, &src, dst, &paint);
    context->restore();
}

} // namespace WebCore
