#include "engine/platform/graphics/Pattern.h"

#include "sgl/SglCanvas.h"
#include "sgl/SglShader.h"

namespace WebCore {

PlatformPatternPtr Pattern::createPlatformPattern(const AffineTransform& transform) const
{
    Image* image = tileImage();
    NativeImagePtr bitmap = image ? image->nativeImageForCurrentFrame() : nullptr;
    if (!bitmap || bitmap->empty())
        return nullptr;
    SglMatrix matrix = transform.matrix();
    SglShader* shader;
    if (m_repeatX && m_repeatY)
        shader = new SglBitmapShader(*bitmap, SglShader::kRepeat_TileMode, SglShader::kRepeat_TileMode);
    else {
        // A transparent pixel on both sides of the image along each direction that does not
        // repeat; clamping to it keeps the area beyond a non-repeating image transparent, and the
        // repeating directions keep the image's own period.
        int padX = m_repeatX ? 0 : 1, padY = m_repeatY ? 0 : 1;
        SglBitmap padded;
        padded.setConfig(SglBitmap::kARGB_8888_Config, bitmap->width() + 2 * padX, bitmap->height() + 2 * padY);
        if (!padded.allocPixels())
            return nullptr;
        padded.eraseColor(SGL_ColorTRANSPARENT);
        SglCanvas canvas(padded);
        canvas.drawBitmap(*bitmap, static_cast<SglScalar>(padX), static_cast<SglScalar>(padY));
        shader = new SglBitmapShader(padded, m_repeatX ? SglShader::kRepeat_TileMode : SglShader::kClamp_TileMode,
            m_repeatY ? SglShader::kRepeat_TileMode : SglShader::kClamp_TileMode);
        matrix.preTranslate(static_cast<SglScalar>(-padX), static_cast<SglScalar>(-padY));
    }
    shader->setLocalMatrix(matrix);
    return shader;
}

} // namespace WebCore
