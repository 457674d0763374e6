/*
 * Draws a single bitmap through the context's transform, with the state's alpha and the requested
 * composite operator.
 */
#include "port/platform/graphics/Sgl/StillImageSgl.h"

#include "engine/platform/graphics/GraphicsContext.h"
#include "port/platform/graphics/Sgl/GraphicsContextPlatformPrivate.h"
#include "sgl/SglCanvas.h"

#include <cmath>

namespace WebCore {

StillImage::StillImage(const SglBitmap& bitmap)
    : m_bitmap(bitmap)
{
    // Locked from the start, because draw() gives up on a bitmap that is not ready.
    m_bitmap.lockPixels();
}

void StillImage::draw(GraphicsContext* context, const FloatRect& destination, const FloatRect& source, CompositeOperator op)
{
    if (!context || context->paintingDisabled() || destination.isEmpty() || source.isEmpty() || !m_bitmap.readyToDraw())
        return;
    // The source stays in bitmap pixels, rounded to whole ones; only the destination goes through
    // the transform.
    SglIRect src;
    SglRect(source).round(&src);
    SglRect dst;
    context->getCTM().matrix().mapRect(&dst, destination);
    SglPaint paint;
    paint.setFilterBitmap(true);
    paint.setPorterDuffMode(transferModeForCompositeOperator(op));
    float alpha = context->platformPrivate()->state()->alpha;
    paint.setAlpha(static_cast<unsigned>(std::lround(std::fmax(0.0f, std::fmin(1.0f, alpha)) * 255)));
    context->canvas()->drawBitmapRect(m_bitmap, &src, dst, &paint);
}

} // namespace WebCore
