/*
 * Turns a gradient's stops and geometry into a 2D-library shader, built on first request and kept
 * in m_gradient until platformDestroy releases it. Filling a rectangle hands the gradient to the
 * graphics context, whose fill then asks for that shader.
 */
#include "engine/platform/graphics/Gradient.h"

#include "engine/platform/graphics/GraphicsContext.h"
#include "sgl/SglShader.h"

#include <vector>

namespace WebCore {

static SglColor stopColor(const Gradient::ColorStop& stop)
{
    // Clamps to 0 to 255 and truncates: 0.5 becomes 127.
    auto channel = [](float v) { return v <= 0 ? 0u : (v >= 1 ? 255u : static_cast<unsigned>(v * 255)); };
    return SglColorSetARGB(channel(stop.alpha), channel(stop.red), channel(stop.green), channel(stop.blue));
}

PlatformGradient Gradient::platformGradient()
{
    if (m_gradient)
        return m_gradient;
    // Sorting must come first, as the end checks below read the front and back stops.
    sortStopsIfNecessary();
    std::vector<SglColor> colors;
    std::vector<SglScalar> positions;
    // The library's stops must cover 0 to 1: the end colours continue to the ends.
    if (m_stops.empty() || m_stops.front().stop > 0) {
        colors.push_back(m_stops.empty() ? 0 : stopColor(m_stops.front()));
        positions.push_back(0);
    }
    for (const ColorStop& stop : m_stops) {
        colors.push_back(stopColor(stop));
        positions.push_back(stop.stop);
    }
    // Guarantees at least two entries. Stops at 0.25 and 0.75 become 0, 0.25, 0.75, 1; no stops at
    // all become two transparent ones.
    if (m_stops.size() < 2 || m_stops.back().stop < 1.0f) {
        colors.push_back(colors.back());
        positions.push_back(1.0f);
    }
    int count = static_cast<int>(colors.size());
    if (m_radial)
        m_gradient = SglGradientShader::CreateTwoPointRadial(
            m_p0, m_r0, m_p1, m_r1, colors.data(), positions.data(), count, SglShader::kClamp_TileMode);
    else {
        SglPoint points[2] = { m_p0, m_p1 };
        m_gradient = SglGradientShader::CreateLinear(points, colors.data(), positions.data(), count, SglShader::kClamp_TileMode);
    }
    return m_gradient;
}

void Gradient::fill(GraphicsContext* context, const FloatRect& rect)
{
    context->setFillGradient(this);
    context->fillRect(rect);
}

void Gradient::platformDestroy()
{
    SglSafeUnref(m_gradient);
    // Clearing the pointer makes the next platformGradient() build a new shader.
    m_gradient = nullptr;
}

} // namespace WebCore
