/*
 * Paints an image as a repeating pattern and loads the built-in pictures. For a pattern, the tile
 * is cut from the current frame, wrapped in a repeating shader whose matrix leads from bitmap
 * pixels to device coordinates, and painted over the destination. Loading returns a BitmapImage on
 * every path, one without picture data when the name is unknown or the file cannot be read.
 */
#include "engine/platform/graphics/Image.h"

#include "engine/platform/graphics/AffineTransform.h"
#include "engine/platform/graphics/BitmapImage.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalUtil.h"
#include "port/platform/graphics/Sgl/GraphicsContextPlatformPrivate.h"
#include "port/platform/sgl/PlatformImageSgl.h"
#include "sgl/SglBitmap.h"
#include "sgl/SglCanvas.h"
#include "sgl/SglShader.h"

#include <cmath>
#include <string>

namespace WebCore {

// The missing-image picture is small: no more than this is read.
static const int s_maxResourceImageBytes = 1024;

void Image::drawPattern(GraphicsContext* context, const FloatRect& tileRect, const AffineTransform& patternTransform, const FloatPoint& phase,
    CompositeOperator op, const FloatRect& destination)
{
    if (!context || context->paintingDisabled() || tileRect.width() <= 0 || tileRect.height() <= 0)
        return;
    NativeImagePtr frame = nativeImageForCurrentFrame();
    if (!frame || frame->empty() || size().isEmpty())
        return;
    // The frame can have fewer pixels than the image's nominal size. For an image 400 wide with a
    // frame of 200, scaleX is 2, and a tile at x 100, width 50, is cut at x 50, width 25.
    float scaleX = static_cast<float>(size().width()) / frame->width();
    float scaleY = static_cast<float>(size().height()) / frame->height();
    // The tile is the part of the frame the tile rectangle covers, in bitmap coordinates.
    SglIRect tileArea;
    SglRect::MakeXYWH(tileRect.x() / scaleX, tileRect.y() / scaleY, tileRect.width() / scaleX, tileRect.height() / scaleY).round(&tileArea);
    SglBitmap tile;
    if (!frame->extractSubset(&tile, tileArea))
        return;
    tile.lockPixels();
    if (!tile.readyToDraw())
        return;
    SglShader* shader = new SglBitmapShader(tile, SglShader::kRepeat_TileMode, SglShader::kRepeat_TileMode);
    // The order matters: a tile pixel is first scaled to image units, then goes through the
    // pattern transform, the phase shift and last the context's matrix.
    SglMatrix matrix = patternTransform.matrix();
    matrix.preScale(scaleX, scaleY);
    matrix.postTranslate(phase.x(), phase.y());
    matrix.postConcat(context->getCTM().matrix());
    shader->setLocalMatrix(matrix);
    SglPaint paint;
    paint.setShader(shader);
    // The paint holds its own reference, so the one from new is given up here.
    shader->unref();
    paint.setFilterBitmap(true);
    paint.setPorterDuffMode(transferModeForCompositeOperator(op));
    float alpha = context->platformPrivate()->state()->alpha;
    // Clamped before scaling so the result stays within 0 to 255; 0.5 gives 127.5, rounded to 128.
    paint.setAlpha(static_cast<unsigned>(std::lround(std::fmax(0.0f, std::fmin(1.0f, alpha)) * 255)));
    SglRect dst;
    // The shader matrix already includes the CTM, so the destination is mapped by it too and both
    // meet in device coordinates.
    context->getCTM().matrix().mapRect(&dst, destination);
    context->canvas()->drawRect(dst, paint);
}

Image* Image::loadPlatformResource(const char* name)
{
    if (name && std::string(name) == "missingPlugin") {
        // Decoded whole by the port's resource reader: a PNG, not limited to the GIF's size.
        SglBitmap bitmap;
        if (loadResourceImage(QVBalGetMissingPluginImageName(), &bitmap))
            return BitmapImage::create(bitmap);
        return BitmapImage::create();
    }
    BitmapImage* image = BitmapImage::create();
    if (!name || std::string(name) != "missingImage")
        return image;
    std::string path = std::string(QVBalGetResourceDir()) + QVBalGetMissingImageName();
    QVBalFileHandle file = QVBalFileOpen(path.c_str(), QVBAL_FILE_MODE_READ);
    if (file == QVBAL_INVALID_FILE_HANDLE)
        return image;
    char bytes[s_maxResourceImageBytes];
    int count = 0;
    // A failed read counts as no data, whatever it left in count.
    if (!QVBalFileRead(file, bytes, sizeof(bytes), &count))
        count = 0;
    QVBalFileClose(file);
    if (count > 0)
        image->setData(SharedBuffer::create(bytes, static_cast<size_t>(count)), true);
    return image;
}

} // namespace WebCore
