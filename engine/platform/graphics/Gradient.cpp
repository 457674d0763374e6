/*
 * Records a gradient's geometry and colour stops, and puts the stops in order only when asked.
 * Each added stop marks the list unsorted and calls platformDestroy, since a shader made from the
 * earlier stops would no longer match.
 */
#include "engine/platform/graphics/Gradient.h"

#include <algorithm>

namespace WebCore {

Gradient::Gradient(const FloatPoint& p0, const FloatPoint& p1)
    : m_radial(false)
    , m_p0(p0)
    , m_p1(p1)
{
    platformInit();
}

Gradient::Gradient(const FloatPoint& p0, float r0, const FloatPoint& p1, float r1)
    : m_radial(true)
    , m_p0(p0)
    , m_p1(p1)
    , m_r0(r0)
    , m_r1(r1)
{
    platformInit();
}

Gradient::~Gradient() { platformDestroy(); }

void Gradient::addColorStop(float offset, const Color& color)
{
    float r, g, b, a;
    color.getRGBA(r, g, b, a);
    addColorStop(ColorStop { offset, r, g, b, a });
}

void Gradient::addColorStop(const ColorStop& stop)
{
    m_stops.push_back(stop);
    m_stopsSorted = false;
    platformDestroy();
}

void Gradient::sortStopsIfNecessary()
{
    if (m_stopsSorted)
        return;
    m_stopsSorted = true;
    // Stable, so stops at the same offset keep the order they were added: red then blue at 0.5
    // stays a hard edge from red to blue.
    std::stable_sort(m_stops.begin(), m_stops.end(), [](const ColorStop& a, const ColorStop& b) { return a.stop < b.stop; });
}

} // namespace WebCore
