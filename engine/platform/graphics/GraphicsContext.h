#pragma once

#include "engine/platform/graphics/AffineTransform.h"
#include "engine/platform/graphics/Color.h"
#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/Generator.h"
#include "engine/platform/graphics/GraphicsTypes.h"

#include <cstddef>
#include <vector>

class SglCanvas;

namespace WebCore {

class Gradient;
class GraphicsContextPlatformPrivate;
class GraphicsContextPrivate;
class ImageBuffer;
class Path;
class Pattern;
class PlatformGraphicsContext;

class GraphicsContext {
public:
    explicit GraphicsContext(PlatformGraphicsContext*);
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;
    ~GraphicsContext();

    PlatformGraphicsContext* platformContext() const;
    // The 2D library canvas the context draws with (null when painting is disabled for lack of one).
    SglCanvas* canvas() const;
    // A context over a new ARGB8888 off-screen bitmap of that size, cleared to transparent;
    // null when the bitmap cannot be allocated. The context owns its platform context.
    static GraphicsContext* createOffscreenContext(int width, int height);

    float strokeThickness() const;
    void setStrokeThickness(float);
    StrokeStyle strokeStyle() const;
    void setStrokeStyle(StrokeStyle);
    Color strokeColor() const;
    void setStrokeColor(const Color&);
    ColorSpace strokeColorSpace() const;
    void setStrokePattern(Pattern*);
    Pattern* strokePattern() const;
    void setStrokeGradient(Gradient*);
    Gradient* strokeGradient() const;

    WindRule fillRule() const;
    void setFillRule(WindRule);
    Color fillColor() const;
    void setFillColor(const Color&);
    ColorSpace fillColorSpace() const;
    void setFillPattern(Pattern*);
    Pattern* fillPattern() const;
    void setFillGradient(Gradient*);
    Gradient* fillGradient() const;

    void save();
    void restore();

    void drawRect(const IntRect&);
    void drawLine(const IntPoint&, const IntPoint&);
    void drawEllipse(const IntRect&);
    void drawConvexPolygon(size_t numPoints, const FloatPoint*, bool shouldAntialias = false);
    void fillPath();
    void strokePath();
    void fillRect(const FloatRect&);
    void fillRect(const FloatRect&, const Color&);
    void fillRoundedRect(const IntRect&, const IntSize& topLeft, const IntSize& topRight, const IntSize& bottomLeft,
        const IntSize& bottomRight, const Color&);
    void clearRect(const FloatRect&);
    void strokeRect(const FloatRect&, float lineWidth);
    void strokeArc(const IntRect&, int startAngle, int angleSpan);

    void setImageInterpolationQuality(InterpolationQuality);

    void clip(const FloatRect&);
    void clipToRect(const FloatRect&);
    void clip(const Path&);
    void clipOut(const IntRect&);
    void clipOut(const Path&);
    void addInnerRoundedRectClip(const IntRect&, int thickness);
    void clipToImageBuffer(const FloatRect&, const ImageBuffer*);

    int textDrawingMode() const;
    void setTextDrawingMode(int);
    // The characters [from, to) of the runs drawn next are painted over a highlight box while
    // the flag is set; true and the range when it is.
    void setTextHighlight(bool, int from, int to);
    bool textHighlight(int& from, int& to) const;

    void drawLineForText(const IntPoint&, int width, bool printing);
    void drawLineForMisspellingOrBadGrammar(const IntPoint&, int width, bool grammar);

    bool paintingDisabled() const;
    void setPaintingDisabled(bool);

    void beginTransparencyLayer(float opacity);
    void endTransparencyLayer();

    void setShadow(const IntSize&, int blur, const Color&);
    void clearShadow();

    void addFocusRingRect(const IntRect&);
    void clearFocusRing();
    const std::vector<IntRect>& focusRingRects() const;
    void drawFocusRing(const Color&);

    void setLineCap(LineCap);
    void setLineJoin(LineJoin);
    void setMiterLimit(float);
    void setAlpha(float);
    void setCompositeOperation(CompositeOperator);

    void beginPath();
    void addPath(const Path&);

    // The state transform (CTM): page geometry is mapped through it before drawing.
    void scale(const FloatSize&);
    void rotate(float angleInRadians);
    void translate(float x, float y);
    void concatCTM(const AffineTransform&);
    AffineTransform getCTM() const;

    // The canvas's own matrix, changed only by the canvas element's transform calls.
    void scaleCanvas(const FloatSize&);
    void translateCanvas(float x, float y);
    void rotateCanvas(float angleInRadians);
    void concatCanvasCTM(const AffineTransform&);

    void setURLForRect(const char* url, const IntRect&);

    FloatRect roundToDevicePixels(const FloatRect&);

    GraphicsContextPlatformPrivate* platformPrivate() const { return m_data; }

private:
    void savePlatformState();
    void restorePlatformState();
    void setPlatformTextDrawingMode(int);
    void setPlatformStrokeColor(const Color&);
    void setPlatformStrokeStyle(StrokeStyle);
    void setPlatformStrokeThickness(float);
    void setPlatformFillColor(const Color&);
    void setPlatformShadow(const IntSize&, int blur, const Color&);
    void clearPlatformShadow();

    static GraphicsContextPrivate* createGraphicsContextPrivate();
    static void destroyGraphicsContextPrivate(GraphicsContextPrivate*);

    GraphicsContextPrivate* m_common;
    GraphicsContextPlatformPrivate* m_data;
};

} // namespace WebCore
