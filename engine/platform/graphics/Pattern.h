#pragma once

#include "engine/platform/graphics/AffineTransform.h"
#include "engine/platform/graphics/Image.h"

class SglShader;

namespace WebCore {

typedef SglShader* PlatformPatternPtr;

class Pattern : public GraphicsRefCounted {
public:
    static Pattern* create(Image* image, bool repeatX, bool repeatY) { return new Pattern(image, repeatX, repeatY); }

    Image* tileImage() const { return m_tileImage.get(); }
    bool repeatX() const { return m_repeatX; }
    bool repeatY() const { return m_repeatY; }

    // A new shader for drawing the pattern through the transform (the caller unrefs it);
    // null when the image has no frame bitmap.
    PlatformPatternPtr createPlatformPattern(const AffineTransform&) const;

private:
    Pattern(Image* image, bool repeatX, bool repeatY)
        : m_tileImage(image)
        , m_repeatX(repeatX)
        , m_repeatY(repeatY)
    {
    }

    GraphicsRef<Image> m_tileImage;
    bool m_repeatX;
    bool m_repeatY;
};

} // namespace WebCore
