/*
 * Draws decoded frames of an image onto the 2D library's canvas. A draw picks the current frame,
 * then either fills the destination with one colour, when checkForSolidColor has found a
 * single-frame 1x1 image, or scales the frame's bitmap into the mapped destination. Afterwards the
 * decoded pixels of a still image may be dropped, depending on the depth of the target device.
 */
#include "engine/platform/graphics/BitmapImage.h"

#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/platform/graphics/ImageObserver.h"
#include "port/platform/graphics/Sgl/GraphicsContextPlatformPrivate.h"
#include "port/platform/graphics/Sgl/SglImageSourceRec.h"
#include "sgl/SglCanvas.h"

#include <cmath>

namespace WebCore {

BitmapImage* BitmapImage::create(const SglBitmap& bitmap)
{
    BitmapImage* image = new BitmapImage(nullptr);
    image->m_source.adoptBitmap(bitmap);
    image->m_allDataReceived = true;
    image->cacheFrame(0);
    return image;
}

// The pointer refers to the bitmap inside the frame record, so it must not be kept beyond the life
// of that record.
NativeImagePtr BitmapImage::bitmapAtIndex(size_t index)
{
    NativeFrameRecord record = frameAtIndex(index);
    return record ? &record->bitmap() : nullptr;
}

// The colour of a pixel of a 1x1 bitmap, unpremultiplied; false for formats not tested.
static bool singlePixelColor(const SglBitmap& bitmap, SglColor* color)
{
    SglPMColor pixel;
    switch (bitmap.config()) {
    case SglBitmap::kIndex8_Config:
        if (!bitmap.getColorTable())
            return false;
        // Indexed pixels hold a palette position, so without a colour table there is no colour to
        // report.
        pixel = (*bitmap.getColorTable())[*bitmap.getAddr8(0, 0)];
        break;
    case SglBitmap::kRGB_565_Config:
        pixel = SglPixel16ToPixel32(*bitmap.getAddr16(0, 0));
        break;
    case SglBitmap::kARGB_8888_Config:
        pixel = *bitmap.getAddr32(0, 0);
        break;
    default:
        return false;
    }
    // A fully transparent pixel (a spacer GIF) stays transparent: there is no alpha to divide by.
    *color = SglUnPreMultiplyColor(pixel);
    return true;
}

void BitmapImage::checkForSolidColor()
{
    // Reset first, so that each early return below leaves the image on the ordinary bitmap path.
    m_isSolidColor = false;
    if (frameCount() != 1 || m_frames.empty() || !m_frames[0].m_frame)
        return;
    SglBitmap bitmap = m_frames[0].m_frame->bitmap();
    if (bitmap.width() != 1 || bitmap.height() != 1)
        return;
    bitmap.lockPixels();
    SglColor color;
    if (!bitmap.getPixels() || !singlePixelColor(bitmap, &color))
        return;
    m_isSolidColor = true;
    m_solidColor = Color(SglColorGetR(color), SglColorGetG(color), SglColorGetB(color), SglColorGetA(color));
}

static uint8_t paintAlpha(GraphicsContext* context)
{
    float alpha = context->platformPrivate()->state()->alpha;
    // Clamped before scaling so the result fits a byte: 0.5 gives 128, and 1.7 gives 255.
    return static_cast<uint8_t>(std::lround(std::fmax(0.0f, std::fmin(1.0f, alpha)) * 255));
}

void BitmapImage::releaseDecodedPixelsAfterDrawing(GraphicsContext* context)
{
    // Animated images keep their pixels, and so does an image drawn to a device that is not
    // 32-bit.
    if (m_source.isAnimated() || context->canvas()->getDevice().config() != SglBitmap::kARGB_8888_Config)
        return;
    if (!m_frames.empty() && m_frames[0].m_frame)
        m_frames[0].m_frame->releaseDecodedPixels();
}

void BitmapImage::draw(GraphicsContext* context, const FloatRect& destination, const FloatRect& source, CompositeOperator op)
{
    if (!context || context->paintingDisabled() || destination.width() <= 0 || destination.height() <= 0 || source.width() <= 0
        || source.height() <= 0)
        return;
    startAnimation();
    NativeFrameRecord record = frameAtIndex(m_currentFrame);
    if (!record)
        return;
    if (m_isSolidColor) {
        if (!m_solidColor.alpha())
            return;
        // The save and restore pair confines the composite operator to this fill.
        context->save();
        context->setCompositeOperation(op);
        context->fillRect(destination, m_solidColor);
        context->restore();
        return;
    }
    SglBitmap bitmap = record->bitmap();
    bitmap.lockPixels();
    if (!bitmap.readyToDraw() || bitmap.empty())
        return;
    // The source is in full-size coordinates; the bitmap may be subsampled.
    float scaleX = static_cast<float>(bitmap.width()) / record->fullWidth();
    float scaleY = static_cast<float>(bitmap.height()) / record->fullHeight();
    // For an 800-pixel-wide image decoded to 400, scaleX is 0.5, so a source at x = 100 with width
    // 200 reads from 50 with width 100.
    SglRect scaledSource = SglRect::MakeXYWH(source.x() * scaleX, source.y() * scaleY, source.width() * scaleX, source.height() * scaleY);
    SglIRect src;
    scaledSource.round(&src);
    SglRect dst;
    // The context's transform is applied here, so the canvas call receives an already mapped
    // rectangle; under a rotation that is the upright bounding box.
    context->getCTM().matrix().mapRect(&dst, destination);
    SglPaint paint;
    paint.setFilterBitmap(true);
    paint.setPorterDuffMode(transferModeForCompositeOperator(op));
    paint.setAlpha(paintAlpha(context));
    context->canvas()->drawBitmapRect(bitmap, &src, dst, &paint);
    // Lets go of the local, locked bitmap before the frame's decoded pixels may be released below.
    bitmap.reset();
    if (m_imageObserver)
        m_imageObserver->didDraw(this);
    releaseDecodedPixelsAfterDrawing(context);
}

void BitmapImage::drawPattern(GraphicsContext* context, const FloatRect& tileRect, const AffineTransform& patternTransform,
    const FloatPoint& phase, CompositeOperator op, const FloatRect& destination)
{
    startAnimation();
    Image::drawPattern(context, tileRect, patternTransform, phase, op, destination);
    if (context)
        releaseDecodedPixelsAfterDrawing(context);
}

} // namespace WebCore
