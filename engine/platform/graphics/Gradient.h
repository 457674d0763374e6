/*
 * Describes a linear or radial gradient as a reference-counted object: two points, two radii and a
 * list of colour stops. Stops are added first, and the platform shader is made from them on demand
 * and kept in the object until the stops change or the gradient dies.
 */
#pragma once

#include "engine/platform/graphics/Color.h"
#include "engine/platform/graphics/FloatPoint.h"
#include "engine/platform/graphics/Generator.h"

#include <vector>

class SglShader;

namespace WebCore {

class FloatRect;
class GraphicsContext;

typedef SglShader* PlatformGradient;

class Gradient : public GraphicsRefCounted {
public:
    // The new object already has a count of 1, which belongs to the caller. Hand it to
    // GraphicsRef::adopt; the plain GraphicsRef constructor would add a second reference and the
    // gradient would never be freed.
    static Gradient* create(const FloatPoint& p0, const FloatPoint& p1) { return new Gradient(p0, p1); }
    static Gradient* create(const FloatPoint& p0, float r0, const FloatPoint& p1, float r1) { return new Gradient(p0, r0, p1, r1); }
    ~Gradient() override;

    struct ColorStop {
        float stop;
        float red;
        float green;
        float blue;
        float alpha;
    };

    void addColorStop(float offset, const Color&);
    void addColorStop(const ColorStop&);
    // In the order added until sortStopsIfNecessary runs.
    const std::vector<ColorStop>& stops() const { return m_stops; }
    // Sorts the stops by offset (once).
    void sortStopsIfNecessary();

    bool isRadial() const { return m_radial; }
    const FloatPoint& p0() const { return m_p0; }
    const FloatPoint& p1() const { return m_p1; }
    float r0() const { return m_r0; }
    float r1() const { return m_r1; }

    // The 2D library's shader for the gradient, made once and kept.
    PlatformGradient platformGradient();
    // Sets the context's fill gradient to this one and fills the rectangle.
    void fill(GraphicsContext*, const FloatRect&);

private:
    Gradient(const FloatPoint& p0, const FloatPoint& p1);
    Gradient(const FloatPoint& p0, float r0, const FloatPoint& p1, float r1);
    void platformInit() { m_gradient = nullptr; }
    void platformDestroy();

    bool m_radial;
    FloatPoint m_p0;
    FloatPoint m_p1;
    // Both radii stay 0 for a linear gradient.
    float m_r0 { 0 };
    float m_r1 { 0 };
    std::vector<ColorStop> m_stops;
    // Cleared by each addColorStop, so the next sort request does its work again.
    bool m_stopsSorted { false };
    PlatformGradient m_gradient { nullptr };
};

} // namespace WebCore
