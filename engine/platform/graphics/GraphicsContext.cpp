/*
 * Keeps the platform-independent half of a drawing context: the current state, a stack of saved
 * states, the focus ring rectangles and the text highlight. Setters record a value in the state
 * and, where the platform needs to know at once, pass it on to the port. save and restore move the
 * shared state and the platform state in step. Most getters simply read the current state back.
 */
#include "engine/platform/graphics/GraphicsContext.h"

#include "engine/platform/graphics/GraphicsContextPrivate.h"

namespace WebCore {

GraphicsContextPrivate* GraphicsContext::createGraphicsContextPrivate() { return new GraphicsContextPrivate; }

void GraphicsContext::destroyGraphicsContextPrivate(GraphicsContextPrivate* common) { delete common; }

void GraphicsContext::save()
{
    if (paintingDisabled())
        return;
    // The whole state is copied, so later setters change only the current one. The platform state
    // is saved with it to keep both stacks equally deep.
    m_common->stack.push_back(m_common->state);
    savePlatformState();
}

void GraphicsContext::restore()
{
    // The disabled flag is itself part of the saved state, and both save and restore return early
    // while it is set. It must therefore have the same value at a save and at its matching
    // restore, or the two no longer pair up.
    if (paintingDisabled())
        return;
    // An unbalanced restore is ignored rather than popping the platform's base state.
    if (m_common->stack.empty())
        return;
    m_common->state = m_common->stack.back();
    m_common->stack.pop_back();
    restorePlatformState();
}

float GraphicsContext::strokeThickness() const { return m_common->state.strokeThickness; }

void GraphicsContext::setStrokeThickness(float thickness)
{
    // Recorded and passed on even while painting is disabled, unlike the shadow calls.
    m_common->state.strokeThickness = thickness;
    setPlatformStrokeThickness(thickness);
}

StrokeStyle GraphicsContext::strokeStyle() const { return m_common->state.strokeStyle; }

void GraphicsContext::setStrokeStyle(StrokeStyle style)
{
    m_common->state.strokeStyle = style;
    setPlatformStrokeStyle(style);
}

Color GraphicsContext::strokeColor() const { return m_common->state.strokeColor; }

void GraphicsContext::setStrokeColor(const Color& color)
{
    // The colour space tells which paint is current. An earlier pattern or gradient stays in the
    // state but no longer counts once this says solid.
    m_common->state.strokeColorSpace = SolidColorSpace;
    m_common->state.strokeColor = color;
    setPlatformStrokeColor(color);
}

ColorSpace GraphicsContext::strokeColorSpace() const { return m_common->state.strokeColorSpace; }

void GraphicsContext::setStrokePattern(Pattern* pattern)
{
    // Null does not mean "no stroke": it goes back to solid black, so the colour space never names
    // a pattern that is absent.
    if (!pattern) {
        setStrokeColor(Color::black);
        return;
    }
    // Only the state changes here; no platform setter is called, so drawing code has to look up
    // the pattern through the colour space.
    m_common->state.strokeColorSpace = PatternColorSpace;
    m_common->state.strokePattern = pattern;
}

Pattern* GraphicsContext::strokePattern() const { return m_common->state.strokePattern.get(); }

void GraphicsContext::setStrokeGradient(Gradient* gradient)
{
    if (!gradient) {
        setStrokeColor(Color::black);
        return;
    }
    m_common->state.strokeColorSpace = GradientColorSpace;
    m_common->state.strokeGradient = gradient;
}

Gradient* GraphicsContext::strokeGradient() const { return m_common->state.strokeGradient.get(); }

WindRule GraphicsContext::fillRule() const { return m_common->state.fillRule; }

void GraphicsContext::setFillRule(WindRule rule) { m_common->state.fillRule = rule; }

Color GraphicsContext::fillColor() const { return m_common->state.fillColor; }

void GraphicsContext::setFillColor(const Color& color)
{
    // The fill side follows the same rules as the stroke side and is independent of it: a gradient
    // fill can go with a solid stroke.
    m_common->state.fillColorSpace = SolidColorSpace;
    m_common->state.fillColor = color;
    setPlatformFillColor(color);
}

ColorSpace GraphicsContext::fillColorSpace() const { return m_common->state.fillColorSpace; }

void GraphicsContext::setFillPattern(Pattern* pattern)
{
    if (!pattern) {
        setFillColor(Color::black);
        return;
    }
    m_common->state.fillColorSpace = PatternColorSpace;
    m_common->state.fillPattern = pattern;
}

Pattern* GraphicsContext::fillPattern() const { return m_common->state.fillPattern.get(); }

void GraphicsContext::setFillGradient(Gradient* gradient)
{
    if (!gradient) {
        setFillColor(Color::black);
        return;
    }
    m_common->state.fillColorSpace = GradientColorSpace;
    m_common->state.fillGradient = gradient;
}

Gradient* GraphicsContext::fillGradient() const { return m_common->state.fillGradient.get(); }

int GraphicsContext::textDrawingMode() const { return m_common->state.textDrawingMode; }

void GraphicsContext::setTextDrawingMode(int mode)
{
    // Stored before the check, so textDrawingMode() answers the latest mode even if the platform
    // was not told of it.
    m_common->state.textDrawingMode = mode;
    if (paintingDisabled())
        return;
    setPlatformTextDrawingMode(mode);
}

bool GraphicsContext::paintingDisabled() const { return m_common->state.paintingDisabled; }

void GraphicsContext::setPaintingDisabled(bool disabled) { m_common->state.paintingDisabled = disabled; }

void GraphicsContext::setShadow(const IntSize& size, int blur, const Color& color)
{
    // A shadow set while painting is disabled is dropped, not remembered: the shared state has no
    // copy to apply later.
    if (paintingDisabled())
        return;
    setPlatformShadow(size, blur, color);
}

void GraphicsContext::clearShadow()
{
    if (paintingDisabled())
        return;
    clearPlatformShadow();
}

void GraphicsContext::addFocusRingRect(const IntRect& rect)
{
    if (paintingDisabled() || rect.isEmpty())
        return;
    // Rectangles pile up until clearFocusRing. They lie outside the saved state, so restore does
    // not bring back an earlier list.
    m_common->focusRingRects.push_back(rect);
}

void GraphicsContext::clearFocusRing() { m_common->focusRingRects.clear(); }

const std::vector<IntRect>& GraphicsContext::focusRingRects() const { return m_common->focusRingRects; }

void GraphicsContext::setTextHighlight(bool enabled, int from, int to)
{
    // Like the focus ring, the highlight is not part of the state and outlives a restore.
    m_common->textHighlight = enabled;
    m_common->textHighlightFrom = from;
    m_common->textHighlightTo = to;
}

bool GraphicsContext::textHighlight(int& from, int& to) const
{
    // The range is written even when the flag is off, so callers must check the result before
    // using it.
    from = m_common->textHighlightFrom;
    to = m_common->textHighlightTo;
    return m_common->textHighlight;
}

} // namespace WebCore
