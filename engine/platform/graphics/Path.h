/*
 * Declares a geometric path that wraps one 2D library path object behind the engine's own point
 * and rectangle types. Callers build it from segments and whole shapes, query or transform it, and
 * can read it back through apply with a callback.
 */
#pragma once

#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/GraphicsTypes.h"

// A forward declaration is enough for a pointer, and keeps the library's header out of the code
// that includes this one.
class SglPath;

namespace WebCore {

class AffineTransform;

typedef SglPath PlatformPath;

enum PathElementType {
    PathElementMoveToPoint,
    PathElementAddLineToPoint,
    PathElementAddQuadCurveToPoint,
    PathElementAddCurveToPoint,
    PathElementCloseSubpath
};

// Carries no point count, so a callback has to decide from the type how many points it may read.
struct PathElement {
    PathElementType type;
    FloatPoint* points;
};

typedef void (*PathApplierFunction)(void* info, const PathElement*);

class Path {
public:
    Path();
    ~Path();
    // Copying is declared explicitly because the member is a raw pointer: the default copy would
    // leave two paths holding the same object.
    Path(const Path&);
    Path& operator=(const Path&);

    bool contains(const FloatPoint&, WindRule rule = RULE_NONZERO) const;
    FloatRect boundingRect() const;

    void clear();
    bool isEmpty() const;

    void moveTo(const FloatPoint&);
    void addLineTo(const FloatPoint&);
    void addQuadCurveTo(const FloatPoint& controlPoint, const FloatPoint& endPoint);
    void addBezierCurveTo(const FloatPoint& controlPoint1, const FloatPoint& controlPoint2, const FloatPoint& endPoint);
    void addArcTo(const FloatPoint&, const FloatPoint&, float radius);
    void closeSubpath();

    void addArc(const FloatPoint&, float radius, float startAngle, float endAngle, bool anticlockwise);
    void addRect(const FloatRect&);
    void addEllipse(const FloatRect&);

    void translate(const FloatSize&);
    void transform(const AffineTransform&);
    void apply(void* info, PathApplierFunction) const;

    // Gives a mutable pointer even from a const Path, so changes made through it alter this path.
    PlatformPath* platformPath() const { return m_path; }

private:
    PlatformPath* m_path;
};

} // namespace WebCore
