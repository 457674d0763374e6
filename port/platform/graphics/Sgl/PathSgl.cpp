/*
 * Implements Path on a heap-allocated SglPath that each Path owns alone: construction allocates
 * it, copying duplicates it and destruction deletes it. The building calls forward to that object,
 * with arc angles changed from radians to degrees on the way. Going the other way, apply replays
 * the stored path as engine elements, and contains answers hit tests by turning the path into a
 * region one pixel in size.
 */
#include "engine/platform/graphics/Path.h"

#include "engine/platform/graphics/AffineTransform.h"
#include "sgl/SglRegion.h"

#include <cmath>

namespace WebCore {

Path::Path()
    : m_path(new SglPath)
{
}

Path::~Path() { delete m_path; }

Path::Path(const Path& other)
    : m_path(new SglPath(*other.m_path))
{
}

// Copies the contents into the SglPath already held, so ownership does not change hands and no
// allocation is replaced.
Path& Path::operator=(const Path& other)
{
    *m_path = *other.m_path;
    return *this;
}

bool Path::contains(const FloatPoint& point, WindRule rule) const
{
    const SglRect& bounds = m_path->getBounds();
    // A cheap rejection before the costlier region work.
    if (m_path->isEmpty() || !bounds.contains(point.x(), point.y()))
        return false;
    // Works on a copy, since the fill type and the scaling below must not alter the stored path.
    SglPath path = *m_path;
    path.setFillType(rule == RULE_EVENODD ? SglPath::kEvenOdd_FillType : SglPath::kWinding_FillType);
    float x = point.x(), y = point.y();
    // Regions hold 16-bit-range coordinates comfortably: scale larger paths down.
    float largest = std::fmax(std::fmax(std::fabs(bounds.fLeft), std::fabs(bounds.fTop)), std::fmax(std::fabs(bounds.fRight), std::fabs(bounds.fBottom)));
    if (largest > 32768) {
        // The point is divided by the same factor as the path. With a largest coordinate of
        // 100000, k is ceil(3.05) = 4, so the path reaches 25000 and a point at 50000 is tested at
        // 12500.
        int k = static_cast<int>(std::ceil(largest / 32768));
        SglMatrix scale;
        scale.setScale(1.0f / k, 1.0f / k);
        path.transform(scale);
        x /= k;
        y /= k;
    }
    // floor rather than a plain cast, so that -0.5 falls in pixel -1 and not in pixel 0.
    int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
    SglRegion clip(SglIRect::MakeXYWH(px, py, 1, 1));
    SglRegion region;
    // The clip is just the pixel holding the point, so the result says whether the path covers
    // that pixel.
    return region.setPath(path, clip);
}

FloatRect Path::boundingRect() const
{
    if (m_path->countPoints() == 0)
        return FloatRect();
    return FloatRect(m_path->getBounds());
}

void Path::clear() { m_path->reset(); }

bool Path::isEmpty() const { return m_path->isEmpty(); }

void Path::moveTo(const FloatPoint& point) { m_path->moveTo(point); }

void Path::addLineTo(const FloatPoint& point) { m_path->lineTo(point); }

void Path::addQuadCurveTo(const FloatPoint& cp, const FloatPoint& ep) { m_path->quadTo(cp.x(), cp.y(), ep.x(), ep.y()); }

void Path::addBezierCurveTo(const FloatPoint& p1, const FloatPoint& p2, const FloatPoint& ep)
{
    m_path->cubicTo(p1.x(), p1.y(), p2.x(), p2.y(), ep.x(), ep.y());
}

void Path::addArcTo(const FloatPoint& p1, const FloatPoint& p2, float radius) { m_path->arcTo(p1.x(), p1.y(), p2.x(), p2.y(), radius); }

void Path::closeSubpath() { m_path->close(); }

void Path::addArc(const FloatPoint& center, float radius, float startAngle, float endAngle, bool anticlockwise)
{
    SglRect oval = SglRect::MakeLTRB(center.x() - radius, center.y() - radius, center.x() + radius, center.y() + radius);
    double sweep = endAngle - startAngle;
    // A full turn or more, in either direction, becomes the whole oval; the start angle no longer
    // matters.
    if (std::fabs(sweep) >= 2 * M_PI) {
        m_path->addOval(oval);
        return;
    }
    double start = startAngle * 180.0 / M_PI;
    sweep = sweep * 180.0 / M_PI;
    // Gives the sweep the sign of the wanted direction. From 0 to 90 degrees anticlockwise, 90
    // becomes -270; from 270 to 0 clockwise, -270 becomes 90.
    if (anticlockwise && sweep > 0)
        sweep -= 360;
    else if (!anticlockwise && sweep < 0)
        sweep += 360;
    m_path->arcTo(oval, static_cast<SglScalar>(start), static_cast<SglScalar>(sweep), false);
}

void Path::addRect(const FloatRect& rect) { m_path->addRect(rect); }

void Path::addEllipse(const FloatRect& rect) { m_path->addOval(rect); }

void Path::translate(const FloatSize& size) { m_path->offset(size.width(), size.height()); }

void Path::transform(const AffineTransform& transform) { m_path->transform(transform.matrix()); }

// The same element and points array serve each call, so the callback must copy whatever it wants
// to keep.
void Path::apply(void* info, PathApplierFunction function) const
{
    SglPath::Iter iter(*m_path);
    SglPoint pts[4];
    FloatPoint points[3];
    PathElement element;
    element.points = points;
    for (SglPath::Verb verb = iter.next(pts); verb != SglPath::kDone_Verb; verb = iter.next(pts)) {
        switch (verb) {
        case SglPath::kMove_Verb:
            element.type = PathElementMoveToPoint;
            points[0] = pts[0];
            break;
        case SglPath::kLine_Verb:
            element.type = PathElementAddLineToPoint;
            // For lines and curves pts[0] is where the segment starts, which the engine's elements
            // leave out, so copying begins at pts[1].
            points[0] = pts[1];
            break;
        case SglPath::kQuad_Verb:
            element.type = PathElementAddQuadCurveToPoint;
            points[0] = pts[1];
            points[1] = pts[2];
            break;
        case SglPath::kCubic_Verb:
            element.type = PathElementAddCurveToPoint;
            points[0] = pts[1];
            points[1] = pts[2];
            points[2] = pts[3];
            break;
        case SglPath::kClose_Verb:
            // Closing carries no points; the array still holds those of an earlier element.
            element.type = PathElementCloseSubpath;
            break;
        default:
            // Moves on to the next verb without calling the function, so it never sees an element
            // with a stale type.
            continue;
        }
        function(info, &element);
    }
}

} // namespace WebCore
